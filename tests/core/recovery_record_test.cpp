#include "core/recovery_record.h"
#include "core/recovery_slot.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <chrono>
#include <initializer_list>
#include <memory>
#include <thread>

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
  EXPECT_EQ(read.fields.at(QStringLiteral("version")), QStringLiteral("2"));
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
  later.replace("version=2", "version=3");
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

// The hash a record ends with, over everything before its last line.
std::uint64_t RecordHash(QByteArrayView bytes) {
  std::uint64_t hash = 14695981039346656037ull;
  for (const char c : bytes) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 1099511628211ull;
  }
  return hash;
}

QByteArray Ended(QByteArray body, int rows) {
  return body + "end " + QByteArray::number(rows) + ' ' +
         QByteArray::number(RecordHash(body), 16).rightJustified(16, '0') + '\n';
}

// Empty cells cost nothing: a row whose texts are far apart, or a sheet of a million rows with
// a few texts, makes a record of about the size of its texts, and comes back exactly. Records
// of the first version, which wrote every cell up to a row's last, are still read.
TEST(RecoveryRecordTest, EmptyCellsCostNothingAndOlderRecordsAreRead) {
  CellStore sparse;
  sparse.resize(1'048'577, 16'385);
  sparse.setText(1, 2, u"b");
  sparse.setText(1, 16'384, u"far right");
  sparse.setText(500'000, 1, u"middle");
  sparse.setText(1'048'576, 16'383, u"last");
  sparse.setText(1'048'576, 16'384, u"corner");
  const QByteArray bytes = RecordBytes({}, sparse);
  EXPECT_LT(bytes.size(), 300) << bytes.toStdString();
  const RecoveryReadResult read = ReadRecoveryRecord(bytes);
  ASSERT_TRUE(read.ok()) << read.failure.toStdString();
  for (const auto& [row, col] : std::initializer_list<std::pair<int, int>>{{1, 1},
                                                                           {1, 2},
                                                                           {1, 3},
                                                                           {1, 16'384},
                                                                           {500'000, 1},
                                                                           {1'048'576, 16'383},
                                                                           {1'048'576, 16'384},
                                                                           {2, 2}})
    EXPECT_EQ(read.cells.view(row, col), sparse.view(row, col)) << row << "," << col;
  EXPECT_EQ(read.cells.rowLength(1), 16'384);

  const QByteArray older = Ended(
      "TavloEditor recovery record\ncols=5\nrows=4\nversion=1\n\n2 3\n0:1:a0:\n3 4\n2:xy0:0:1:z\n",
      2);
  const RecoveryReadResult old = ReadRecoveryRecord(older);
  ASSERT_TRUE(old.ok()) << old.failure.toStdString();
  EXPECT_EQ(old.cells.view(2, 2), QStringLiteral("a"));
  EXPECT_EQ(old.cells.view(3, 1), QStringLiteral("xy"));
  EXPECT_EQ(old.cells.view(3, 4), QStringLiteral("z"));
  EXPECT_EQ(old.cells.view(2, 1), QString());

  // A column that goes back or past the sheet is damage.
  for (const QByteArray& row : {QByteArray("2 2\n3>1:a2>1:b\n"), QByteArray("2 1\n5>1:a\n"),
                                QByteArray("2 2\n4>1:a1:b\n")}) {
    const QByteArray bad =
        Ended("TavloEditor recovery record\ncols=5\nrows=4\nversion=2\n\n" + row, 1);
    EXPECT_FALSE(ReadRecoveryRecord(bad).ok()) << row.toStdString();
  }
}

// A record is read from its file in pieces, never whole: cells across the pieces' edges and a
// cell larger than a piece come back; a cut-off file is refused. Cells that would need more
// memory than the budget are refused as a file too big to open is; the header alone can be read.
TEST(RecoveryRecordTest, FilesAreReadInPiecesWithinTheBudget) {
  CellStore cells;
  cells.resize(20'001, 5);
  const QString big(5 << 20, u'長');
  cells.setText(3, 2, big);
  for (int row = 10; row < 20'001; ++row)
    cells.setText(row, 1 + row % 4, QStringLiteral("行%1の値").arg(row));
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("r.rec"));
  std::vector<char> buffer(1 << 16);
  const RecoveryFields fields = {{QStringLiteral("path"), QStringLiteral("/data/x.csv")}};
  ASSERT_EQ(
      SaveRecoveryRecord(RecordTarget(path), RecoveryHeader(fields, 20'001, 5), cells, buffer), 0);
  const RecoveryReadResult read = ReadRecoveryFile(path);
  ASSERT_TRUE(read.ok()) << read.failure.toStdString();
  ExpectSameCells(read.cells, cells);

  const RecoveryReadResult header = ReadRecoveryHeaderFile(path);
  ASSERT_TRUE(header.ok());
  EXPECT_EQ(header.fields.at(QStringLiteral("path")), QStringLiteral("/data/x.csv"));
  EXPECT_EQ(header.cells.lastUsedRow(), -1);

  const RecoveryReadResult tooBig = ReadRecoveryFile(path, SheetCost(4 << 20, 4 << 20));
  EXPECT_FALSE(tooBig.ok());
  EXPECT_TRUE(tooBig.tooBig);
  EXPECT_TRUE(tooBig.failure.startsWith(QStringLiteral("シートが大きすぎます")));

  QFile file(path);
  ASSERT_TRUE(file.resize(file.size() - 30));
  const RecoveryReadResult cut = ReadRecoveryFile(path);
  EXPECT_FALSE(cut.ok());
  EXPECT_FALSE(cut.tooBig);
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

// A program killed while its record writer still runs: the writer holds the lock until the
// record is whole. The record is claimed once the writer is done, within the wait; a lock held
// by a program that still runs is never waited for.
TEST(RecoverySlotTest, AKilledProgramsWriterIsWaitedFor) {
  QTemporaryDir data;
  RecoverySlot running(data.path());
  ASSERT_TRUE(running.ok());
  QFile(running.recordPath()).open(QIODevice::WriteOnly);
  // No process has this number.
  const QString base = RecoveryFolder(data.path()) + QStringLiteral("/2147483646-0000abcd");
  const int held = ::open(QFile::encodeName(base + QStringLiteral(".lock")).constData(),
                          O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  ASSERT_GE(held, 0);
  ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);
  EXPECT_FALSE(ClaimNewestOrphan(data.path()).has_value());  // without waiting

  std::thread writer([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    QFile record(base + QStringLiteral(".rec"));
    if (record.open(QIODevice::WriteOnly)) record.write("whole");
    record.close();
    ::close(held);
  });
  std::vector<OrphanRecord> claimed = ClaimOrphans(data.path(), 60'000);
  writer.join();
  ASSERT_EQ(claimed.size(), 1u);
  EXPECT_EQ(claimed[0].recordPath(), base + QStringLiteral(".rec"));
}

}  // namespace
}  // namespace tavlo
