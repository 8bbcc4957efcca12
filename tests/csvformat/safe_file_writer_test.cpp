/*
 * Checks the atomic save routines in a private temporary folder. Each test builds files, links and
 * permissions with the fixture's helpers, then calls WriteFileAtomically, WriteCsvFile or a
 * SafeFileWriter. It then checks the content, the mode bits and the folder listing, and the
 * listing shows whether any temporary or copy was left behind. Failures midway are forced by a
 * FileSizeLimit guard held in a scope around the save. In-place saves are forced by a folder made
 * 0555 while WithoutDacOverride is held.
 */
#include "csvformat/safe_file_writer.h"
#include "support/file_size_limit.h"
#include "support/without_dac_override.h"

#include "csv_test_support.h"
#include "csvformat/csv_writer.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <csignal>

namespace tavlo {
namespace {

using namespace Qt::StringLiterals;

using testing::FileSizeLimit;
using testing::WithoutDacOverride;

// Sets the process umask for its lifetime and puts the earlier one back on destruction; umask is
// process-wide, so the guard must outlive the save it is meant to affect.
class Umask {
 public:
  explicit Umask(mode_t mask) : previous_(::umask(mask)) {}
  ~Umask() { ::umask(previous_); }

 private:
  // The mask that umask returned at construction.
  mode_t previous_;
};

class SafeFileWriterTest : public ::testing::Test {
 protected:
  QString path(const QString& name) const { return dir_.filePath(name); }
  QByteArray native(const QString& name) const { return QFile::encodeName(path(name)); }

  // The chmod after writing makes the mode exact whatever the umask is; an ASSERT failure here
  // returns from put only, and the calling test goes on.
  void put(const QString& name, const QByteArray& bytes, mode_t mode = 0644) {
    QFile file(path(name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
    file.close();
    ASSERT_EQ(::chmod(native(name).constData(), mode), 0);
  }
  // A file that cannot be opened reads as "<missing>", so it never equals an expected empty
  // content.
  QByteArray contents(const QString& name) const {
    QFile file(path(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
  }
  // Keeps the permission, setuid, setgid and sticky bits and drops the file-type bits; if stat
  // fails, st stays zeroed and the result is 0.
  mode_t mode(const QString& name) const {
    struct stat st {};
    ::stat(native(name).constData(), &st);
    return st.st_mode & 07777;
  }
  // Lists hidden entries too, so dot-named temporaries left by a save are counted; an empty folder
  // means the test root, and sorting by name makes list comparisons order-stable.
  QStringList entries(const QString& folder = {}) const {
    return QDir(folder.isEmpty() ? dir_.path() : path(folder))
        .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                   QDir::Name);
  }

  // A fresh folder per test, removed with its contents when the fixture goes.
  QTemporaryDir dir_;
};

TEST_F(SafeFileWriterTest, NewFileGetsTheUmasksMode) {
  const Umask mask(027);
  ASSERT_TRUE(WriteFileAtomically(path(u"new.csv"_s), "a,b\r\n").ok());
  EXPECT_EQ(contents(u"new.csv"_s), "a,b\r\n");
  // 0640 is 0666 with the 027 bits cleared.
  EXPECT_EQ(mode(u"new.csv"_s), 0640u);
  EXPECT_EQ(entries(), QStringList{u"new.csv"_s});
}

TEST_F(SafeFileWriterTest, ReplacedFileKeepsItsMode) {
  // A new file would get 0600 under this mask, so 0754 shows the mode was taken from the replaced
  // file, execute bits included.
  const Umask mask(077);
  put(u"old.csv"_s, "old", 0754);
  ASSERT_TRUE(WriteFileAtomically(path(u"old.csv"_s), "new").ok());
  EXPECT_EQ(contents(u"old.csv"_s), "new");
  EXPECT_EQ(mode(u"old.csv"_s), 0754u);
  EXPECT_EQ(entries(), QStringList{u"old.csv"_s});
}

TEST_F(SafeFileWriterTest, WritesThroughSymbolicLinksToTheirTarget) {
  ASSERT_TRUE(QDir(dir_.path()).mkdir(u"real"_s));
  ASSERT_TRUE(QDir(dir_.path()).mkdir(u"links"_s));
  put(u"real/data.csv"_s, "old", 0600);
  // A relative link in another folder, and a link to that link.
  ASSERT_EQ(::symlink("../real/data.csv", native(u"links/first.csv"_s).constData()), 0);
  ASSERT_EQ(::symlink("first.csv", native(u"links/second.csv"_s).constData()), 0);

  // Resolving takes two steps: second.csv to first.csv, then ../real/data.csv relative to the
  // links folder.
  ASSERT_TRUE(WriteFileAtomically(path(u"links/second.csv"_s), "new").ok());

  EXPECT_EQ(contents(u"real/data.csv"_s), "new");
  EXPECT_EQ(mode(u"real/data.csv"_s), 0600u);
  // symLinkTarget gives absolute paths, hence the comparison with path().
  EXPECT_EQ(QFile::symLinkTarget(path(u"links/second.csv"_s)), path(u"links/first.csv"_s));
  EXPECT_EQ(QFile::symLinkTarget(path(u"links/first.csv"_s)), path(u"real/data.csv"_s));
  struct stat st {};
  // lstat does not follow the link, so this proves second.csv is still a link and not a regular
  // file.
  ASSERT_EQ(::lstat(native(u"links/second.csv"_s).constData(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  // Neither the target's folder nor the links' folder holds a leftover temporary.
  EXPECT_EQ(entries(u"real"_s), QStringList{u"data.csv"_s});
  EXPECT_EQ(entries(u"links"_s), (QStringList{u"first.csv"_s, u"second.csv"_s}));
}

TEST_F(SafeFileWriterTest, DanglingLinkCreatesItsTarget) {
  // made.csv does not exist yet; it is created beside the link, where the relative target points.
  ASSERT_EQ(::symlink("made.csv", native(u"link.csv"_s).constData()), 0);
  ASSERT_TRUE(WriteFileAtomically(path(u"link.csv"_s), "x").ok());
  EXPECT_EQ(contents(u"made.csv"_s), "x");
}

TEST_F(SafeFileWriterTest, FailuresLeaveEverythingAsItWas) {
  // A link loop.
  ASSERT_EQ(::symlink("b.csv", native(u"a.csv"_s).constData()), 0);
  ASSERT_EQ(::symlink("a.csv", native(u"b.csv"_s).constData()), 0);
  // a.csv and b.csv point at each other, so resolution never reaches a file.
  EXPECT_EQ(WriteFileAtomically(path(u"a.csv"_s), "x").failureCode, kWriteLinkUnresolved);
  // A missing folder.
  EXPECT_EQ(WriteFileAtomically(path(u"missing/x.csv"_s), "x").failureCode, kWriteCannotCreate);
  // A folder in the file's place.
  ASSERT_TRUE(QDir(dir_.path()).mkdir(u"folder.csv"_s));
  EXPECT_EQ(WriteFileAtomically(path(u"folder.csv"_s), "x").failureCode, kWriteRenameFailed);
  // An empty path fails at creation, like the missing folder.
  EXPECT_EQ(WriteFileAtomically(QString(), "x").failureCode, kWriteCannotCreate);

  // After all four failures only the entries made by the test remain.
  EXPECT_EQ(entries(), (QStringList{u"a.csv"_s, u"b.csv"_s, u"folder.csv"_s}));
  EXPECT_TRUE(entries(u"folder.csv"_s).isEmpty());
}

TEST_F(SafeFileWriterTest, WriteFailingHalfwayKeepsTheOldFile) {
  const QByteArray old(1000, 'o');
  put(u"data.csv"_s, old, 0640);
  SafeWriteResult result;
  {
    // The limit holds only inside this scope; 100000 bytes pass 4096, so the write stops with
    // EFBIG.
    const FileSizeLimit limit(4096);
    result = WriteFileAtomically(path(u"data.csv"_s), QByteArray(100'000, 'n'));
  }
  EXPECT_EQ(result.failureCode, kWriteFailed);
  EXPECT_EQ(result.systemError, EFBIG);
  EXPECT_EQ(contents(u"data.csv"_s), old);
  EXPECT_EQ(mode(u"data.csv"_s), 0640u);
  EXPECT_EQ(entries(), QStringList{u"data.csv"_s});
}

TEST_F(SafeFileWriterTest, CsvSaveFailingHalfwayKeepsTheOldFile) {
  put(u"sheet.csv"_s, "old,sheet\r\n");
  test::SheetSource sheet;
  // Seven double-byte characters in Cp932 give at least 14 bytes per row, so 5000 rows far exceed
  // the 8192 limit.
  for (int row = 1; row <= 5000; ++row) sheet.set(row, 1, u"長い行の文字列"_s);
  SafeWriteResult result;
  {
    const FileSizeLimit limit(8192);
    CsvWriteOptions options;
    options.blockBytes = 1024;
    result = WriteCsvFile(path(u"sheet.csv"_s), sheet, 5000, 3, TextEncoding::Cp932, options);
  }
  EXPECT_EQ(result.failureCode, kWriteFailed);
  EXPECT_EQ(contents(u"sheet.csv"_s), "old,sheet\r\n");
  EXPECT_EQ(entries(), QStringList{u"sheet.csv"_s});
  // And the next save works normally.
  EXPECT_TRUE(WriteCsvFile(path(u"sheet.csv"_s), sheet, 1, 1, TextEncoding::Utf8).ok());
  EXPECT_EQ(QString::fromUtf8(contents(u"sheet.csv"_s)), u"長い行の文字列\r\n"_s);
}

TEST_F(SafeFileWriterTest, WriterDroppedWithoutCommitLeavesTheTarget) {
  put(u"data.csv"_s, "old");
  {
    SafeFileWriter writer(path(u"data.csv"_s));
    ASSERT_TRUE(writer.open());
    ASSERT_TRUE(writer.write("new"));
    // While the writer lives uncommitted, the folder holds the target and one temporary;
    // destruction removes the temporary and leaves the target.
    EXPECT_EQ(entries().size(), 2);
  }
  EXPECT_EQ(contents(u"data.csv"_s), "old");
  EXPECT_EQ(entries(), QStringList{u"data.csv"_s});
}

// A file in a folder that takes no new file is written in place after a copy of its old
// content: a write failing midway puts that content back, no earlier copy is ever replaced,
// and a file that is not the one last read or saved is neither copied nor written.
TEST_F(SafeFileWriterTest, InPlaceSavesKeepTheOldContentWholeSomewhere) {
  const QByteArray old(1000, 'o');
  const QString copies = path(u"before-save"_s);
  ASSERT_TRUE(QDir().mkpath(path(u"closed"_s)));
  put(u"closed/data.csv"_s, old);
  // An earlier failed save's copy, perhaps of another file of the same name.
  ASSERT_TRUE(QDir().mkpath(copies));
  put(u"before-save/data.csv"_s, "earlier");
  // The folder can take no new file; WithoutDacOverride keeps root from ignoring that, and ok()
  // confirms it took effect.
  ASSERT_EQ(::chmod(native(u"closed"_s).constData(), 0555), 0);
  const WithoutDacOverride closedFolder;
  ASSERT_TRUE(closedFolder.ok());
  const QString file = path(u"closed/data.csv"_s);
  // Identity as read, passed as expected, so a file changed in between is refused.
  const FileIdentity asRead = IdentityOf(file);
  SafeWriteOptions options;
  options.backupFolder = copies;
  options.expected = asRead;

  SafeWriteResult result;
  {
    const FileSizeLimit limit(4096);
    result = WriteFileAtomically(file, QByteArray(100'000, 'n'), options);
  }
  EXPECT_EQ(result.failureCode, kWriteFailed);
  EXPECT_TRUE(result.restored);
  // The copy made for this save is removed once the content is back, while the earlier copy is
  // left as it was.
  EXPECT_TRUE(result.backupPath.isEmpty());
  EXPECT_EQ(contents(u"closed/data.csv"_s), old);
  EXPECT_EQ(IdentityOf(file), asRead);  // its times too
  EXPECT_EQ(entries(u"before-save"_s), QStringList{u"data.csv"_s});
  EXPECT_EQ(contents(u"before-save/data.csv"_s), "earlier");

  // Changed since: no copy, no write.
  put(u"closed/data.csv"_s, "changed");
  // put rewrote the file, so its identity no longer matches asRead.
  result = WriteFileAtomically(file, "new", options);
  EXPECT_EQ(result.failureCode, kWriteChangedInPlace);
  EXPECT_EQ(contents(u"closed/data.csv"_s), "changed");
  EXPECT_EQ(entries(u"before-save"_s), QStringList{u"data.csv"_s});

  // Left in part by a failed save whose copy is kept: no new copy, and the kept one is the
  // way back.
  SafeWriteOptions leftInPart = options;
  // The identity now matches; keptCopy names the earlier copy, which is written back on failure
  // and then removed.
  leftInPart.expected = IdentityOf(file);
  leftInPart.keptCopy = copies + u"/data.csv"_s;
  {
    const FileSizeLimit limit(4096);
    result = WriteFileAtomically(file, QByteArray(100'000, 'n'), leftInPart);
  }
  EXPECT_TRUE(result.restored);
  EXPECT_EQ(contents(u"closed/data.csv"_s), "earlier");
  EXPECT_TRUE(entries(u"before-save"_s).isEmpty());

  // A copy made beside an earlier one takes a name of its own, and goes once the save is done.
  put(u"before-save/data.csv"_s, "earlier");
  SafeWriteOptions unknown;
  unknown.backupFolder = copies;
  // Without an expected identity the save proceeds; data.csv is taken, so open names its copy
  // "data (2).csv".
  SafeFileWriter writer(file, unknown);
  ASSERT_TRUE(writer.open());
  EXPECT_EQ(entries(u"before-save"_s), (QStringList{u"data (2).csv"_s, u"data.csv"_s}));
  EXPECT_EQ(contents(u"before-save/data (2).csv"_s), "earlier");
  ASSERT_TRUE(writer.write("new") && writer.commit());
  EXPECT_EQ(contents(u"closed/data.csv"_s), "new");
  // After commit only this save's own copy is gone; the earlier one stays.
  EXPECT_EQ(entries(u"before-save"_s), QStringList{u"data.csv"_s});
}

TEST_F(SafeFileWriterTest, ALinkToBeReplacedIsNotWrittenThrough) {
  put(u"other.csv"_s, "other");
  ASSERT_TRUE(QFile::link(path(u"other.csv"_s), path(u"data.csv"_s)));
  SafeWriteOptions options;
  // With replaceLink the link itself becomes a regular file holding the new content, and other.csv
  // keeps its own.
  options.replaceLink = true;
  EXPECT_TRUE(WriteFileAtomically(path(u"data.csv"_s), "new", options).ok());
  EXPECT_FALSE(QFileInfo(path(u"data.csv"_s)).isSymLink());
  EXPECT_EQ(contents(u"data.csv"_s), "new");
  EXPECT_EQ(contents(u"other.csv"_s), "other");
}

}  // namespace
}  // namespace tavlo
