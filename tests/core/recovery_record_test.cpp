#include "core/recovery_record.h"
#include "core/recovery_slot.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <memory>

#include <gtest/gtest.h>

namespace tavlo {
namespace {

QByteArray RecordBytes(const RecoveryFields& fields, const CellStore& cells) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("r.rec"));
  std::vector<char> buffer(7);  // tiny, so that pieces break inside cells
  EXPECT_EQ(SaveRecoveryRecord(RecordTarget(path),
                               RecoveryHeader(fields, cells.rows(), cells.cols()), cells, buffer),
            0);
  QFile file(path);
  EXPECT_TRUE(file.open(QIODevice::ReadOnly));
  return file.readAll();
}

CellStore SampleCells() {
  CellStore cells;
  cells.resize(40, 9);
  const QString lone = QString(QChar(0xD800)) + u'x' + QChar(0xDC01);
  const QString texts[] = {QStringLiteral("a,b"),
                           QStringLiteral("line\r\nbreak"),
                           QStringLiteral("\"quoted\""),
                           QStringLiteral("山田😀"),
                           lone,
                           QStringLiteral("12:34"),
                           QStringLiteral("  spaces ")};
  int i = 0;
  for (int row : {1, 2, 17, 39})
    for (int col : {1, 3, 8}) cells.setText(row, col, texts[i++ % std::size(texts)]);
  return cells;
}

void ExpectSameCells(const CellStore& got, const CellStore& want) {
  ASSERT_EQ(got.rows(), want.rows());
  ASSERT_EQ(got.cols(), want.cols());
  for (int row = 1; row < want.rows(); ++row)
    for (int col = 1; col < want.cols(); ++col)
      EXPECT_EQ(got.view(row, col), want.view(row, col)) << row << "," << col;
}

TEST(RecoveryRecordTest, CellsAndFieldsComeBackExactly) {
  const CellStore cells = SampleCells();
  const RecoveryFields fields = {{QStringLiteral("path"), QStringLiteral("/tmp/a\nb\\c=d.csv")},
                                 {QStringLiteral("encoding"), QStringLiteral("utf-8")},
                                 {QStringLiteral("line-ends"), QStringLiteral("lf")}};
  const RecoveryReadResult read = ReadRecoveryRecord(RecordBytes(fields, cells));
  ASSERT_TRUE(read.ok()) << read.failure.toStdString();
  for (const auto& [key, value] : fields) EXPECT_EQ(read.fields.at(key), value);
  EXPECT_EQ(read.fields.at(QStringLiteral("version")), QStringLiteral("1"));
  ExpectSameCells(read.cells, cells);

  CellStore empty;
  empty.resize(57, 27);
  const RecoveryReadResult none = ReadRecoveryRecord(RecordBytes({}, empty));
  ASSERT_TRUE(none.ok());
  EXPECT_EQ(none.cells.lastUsedRow(), -1);
  EXPECT_EQ(none.cells.rows(), 57);
}

TEST(RecoveryRecordTest, DamagedForeignAndLaterRecordsAreRefused) {
  const QByteArray good =
      RecordBytes({{QStringLiteral("path"), QStringLiteral("/x.csv")}}, SampleCells());
  ASSERT_TRUE(ReadRecoveryRecord(good).ok());
  QByteArray flipped = good;
  flipped[good.size() / 2] = static_cast<char>(flipped[good.size() / 2] ^ 0x01);
  QByteArray later = good;
  later.replace("version=1", "version=2");
  const struct {
    const char* name;
    QByteArray bytes;
  } cases[] = {
      {"empty", {}},
      {"a CSV file", "a,b,c\r\n1,2,3\r\n"},
      {"cut off", good.left(good.size() - 10)},
      {"cut in the header", good.left(40)},
      {"a byte changed", flipped},
      {"a later version", later},
      {"something after the end", good + "x"},
      {"the header only", good.left(good.indexOf("\n\n") + 2)},
  };
  for (const auto& c : cases) {
    const RecoveryReadResult read = ReadRecoveryRecord(c.bytes);
    EXPECT_FALSE(read.ok()) << c.name;
    EXPECT_FALSE(read.failure.isEmpty()) << c.name;
  }
}

// A program that ended without cleaning up: its lock file unlocked, its record left.
void LeaveOrphan(const QString& dataFolder, const QString& id, const QByteArray& bytes) {
  const QString base = RecoveryFolder(dataFolder) + u'/' + id;
  QDir().mkpath(RecoveryFolder(dataFolder));
  QFile lock(base + QStringLiteral(".lock"));
  ASSERT_TRUE(lock.open(QIODevice::WriteOnly));
  QFile record(base + QStringLiteral(".rec"));
  ASSERT_TRUE(record.open(QIODevice::WriteOnly));
  record.write(bytes);
}

TEST(RecoverySlotTest, RunningProgramsNeverTakeEachOthersRecord) {
  QTemporaryDir data;
  RecoverySlot mine(data.path());
  auto other = std::make_unique<RecoverySlot>(data.path());
  ASSERT_TRUE(mine.ok());
  ASSERT_TRUE(other->ok());
  EXPECT_NE(mine.recordPath(), other->recordPath());
  QFile(mine.recordPath()).open(QIODevice::WriteOnly);
  QFile(other->recordPath()).open(QIODevice::WriteOnly);
  EXPECT_FALSE(ClaimNewestOrphan(data.path()).has_value());

  // Once the other ends with its record in place, the record is there to claim, and only once.
  const QString left = other->recordPath();
  other.reset();
  std::optional<OrphanRecord> claimed = ClaimNewestOrphan(data.path());
  ASSERT_TRUE(claimed.has_value());
  EXPECT_EQ(claimed->recordPath(), left);
  EXPECT_FALSE(ClaimNewestOrphan(data.path()).has_value());
  const QString copy = claimed->keepUnder(RecoveredFolder(data.path()));
  EXPECT_TRUE(copy.startsWith(RecoveredFolder(data.path()) + u'/'));
  EXPECT_TRUE(QFile::exists(copy));
  EXPECT_FALSE(QFile::exists(left));
  EXPECT_EQ(QFile::permissions(RecoveredFolder(data.path())) & 0x0077, 0);
}

TEST(RecoverySlotTest, LeftLocksWithoutARecordAreCleanedAndRecordsKeptPrivate) {
  QTemporaryDir data;
  LeaveOrphan(data.path(), QStringLiteral("1-aaaa"), "x");
  QFile::remove(RecoveryFolder(data.path()) + QStringLiteral("/1-aaaa.rec"));
  EXPECT_FALSE(ClaimNewestOrphan(data.path()).has_value());
  EXPECT_TRUE(QDir(RecoveryFolder(data.path())).isEmpty());

  RecoverySlot slot(data.path());
  CellStore cells;
  cells.resize(3, 3);
  std::vector<char> buffer(64);
  ASSERT_EQ(
      SaveRecoveryRecord(RecordTarget(slot.recordPath()), RecoveryHeader({}, 3, 3), cells, buffer),
      0);
  EXPECT_EQ(QFile::permissions(slot.recordPath()) & 0x0077, 0);
  EXPECT_FALSE(QFile::exists(slot.temporaryPath()));
  slot.removeRecord();
  EXPECT_FALSE(QFile::exists(slot.recordPath()));
}

}  // namespace
}  // namespace tavlo
