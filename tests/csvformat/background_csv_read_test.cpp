#include "csvformat/background_csv_read.h"

#include <gtest/gtest.h>
#include <QFile>
#include <QTemporaryDir>

#include "support/qt_printers.h"

namespace tavlo {
namespace {

QString WriteFile(const QTemporaryDir& dir, const QByteArray& bytes) {
  const QString path = dir.filePath(QStringLiteral("read.csv"));
  QFile file(path);
  EXPECT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(bytes);
  return path;
}

TEST(BackgroundCsvReadTest, LaysTheLinesOutAsTheSheetHoldsThem) {
  QTemporaryDir dir;
  // Ragged lines, an empty one, a quoted field holding a line end, CP932 text.
  const QString path = WriteFile(dir, "a,b\r\n\r\n\"x\r\ny\",,\x93\xfa\x96\x7b\r\nlast");
  BackgroundCsvRead read(path);
  EXPECT_EQ(read.path(), path);
  BackgroundCsvRead::Outcome outcome = read.take();
  ASSERT_TRUE(outcome.result.ok());
  EXPECT_EQ(outcome.result.encoding, TextEncoding::Cp932);
  const CellStore& cells = outcome.cells;
  EXPECT_EQ(cells.rows(), 4 + 2);  // four lines, the header row, the empty row after them
  EXPECT_EQ(cells.cols(), 3 + 2);
  EXPECT_EQ(cells.text(1, 1), QStringLiteral("a"));
  EXPECT_EQ(cells.text(1, 2), QStringLiteral("b"));
  EXPECT_EQ(cells.rowLength(2), 0);
  EXPECT_EQ(cells.text(3, 1), QStringLiteral("x\r\ny"));
  EXPECT_EQ(cells.text(3, 2), QString());
  EXPECT_EQ(cells.text(3, 3), QStringLiteral("日本"));
  EXPECT_EQ(cells.text(4, 1), QStringLiteral("last"));
  EXPECT_EQ(cells.rowLength(0), 0);
}

// Lines that each put one field far to the right cost a word per empty cell before it: the
// read stops once the empty cells pass their budget, whatever the threads' batches.
TEST(BackgroundCsvReadTest, StopsWhenTheEmptyCellsWouldCostTooMuch) {
  QTemporaryDir dir;
  const QByteArray line = QByteArray(999, ',') + "x\r\n";
  QByteArray bytes;
  for (int i = 0; i < 2000; ++i) bytes += line;
  const QString path = WriteFile(dir, bytes);
  for (const int threads : {1, 0}) {
    CsvReadOptions options;
    options.threads = threads;
    // Room for 100 such lines' empty cells (999 words each).
    BackgroundCsvRead read(path, options, SheetCost(std::uint64_t{1} << 30, 100 * 999 * 4));
    const BackgroundCsvRead::Outcome outcome = read.take();
    EXPECT_FALSE(outcome.result.ok());
    EXPECT_TRUE(outcome.tooBig);
    EXPECT_EQ(outcome.result.failureCode, kReadStoppedByReceiver);
    EXPECT_LE(outcome.cells.rows(), 100 + 2);
    EXPECT_TRUE(outcome.cost.refusalText().startsWith(QStringLiteral("シートが大きすぎます\r\n")));
  }
  // The same lines within the budget read whole.
  BackgroundCsvRead fits(path, {}, SheetCost(std::uint64_t{1} << 30, 2000 * 999 * 4));
  const BackgroundCsvRead::Outcome outcome = fits.take();
  EXPECT_TRUE(outcome.result.ok());
  EXPECT_FALSE(outcome.tooBig);
  EXPECT_EQ(outcome.cells.text(2000, 1000), QStringLiteral("x"));
}

TEST(BackgroundCsvReadTest, ReportsFailuresAndStopsWhenDroppedUntaken) {
  QTemporaryDir dir;
  BackgroundCsvRead missing(dir.filePath(QStringLiteral("none.csv")));
  const BackgroundCsvRead::Outcome outcome = missing.take();
  EXPECT_EQ(outcome.result.failureCode, kReadCannotOpen);
  EXPECT_EQ(outcome.cells.rows(), 0);

  // A read nobody takes (the open asked for another file) ends with its owner, mid-file.
  QByteArray big;
  for (int i = 0; i < 200'000; ++i) big += "abc,def,ghi\r\n";
  const QString path = WriteFile(dir, big);
  CsvReadOptions options;
  options.chunkBytes = 4096;
  { BackgroundCsvRead dropped(path, options); }

  // Progress comes to the taker while it waits.
  qint64 lastTotal = 0;
  BackgroundCsvRead watched(path, options);
  const BackgroundCsvRead::Outcome whole =
      watched.take([&](qint64, qint64 total) { lastTotal = total; }, std::chrono::milliseconds(0));
  ASSERT_TRUE(whole.result.ok());
  EXPECT_EQ(whole.cells.rows(), 200'000 + 2);
  EXPECT_TRUE(lastTotal == 0 || lastTotal == big.size()) << lastTotal;
}

}  // namespace
}  // namespace tavlo
