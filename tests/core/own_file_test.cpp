/*
 * Tests the helpers that write and read the program's private files: WriteOwnFile, ReadOwnFile,
 * OpenOwnFile, IsOwnFile, OwnFileWriter and MakeOwnFolder. The OwnFileTest fixture gives each test
 * a fresh folder for its files and a second folder outside it for link targets. Its entries() lets
 * a test check that no temporary is left behind. The cases show a write landing as a 0600 regular
 * file that replaces any link at the name, while a FIFO, folder or socket at the name is refused
 * and left as it was.
 */
#include "core/own_file.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <functional>

namespace tavlo {
namespace {

// An unopenable file gives a marker text that no test writes, so it fails a comparison instead of
// matching empty contents.
QByteArray Contents(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

// lstat looks at the name itself rather than at what it points to, so a link is seen as a link.
bool IsLink(const QString& path) {
  struct stat st;
  return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISLNK(st.st_mode);
}

class OwnFileTest : public ::testing::Test {
 protected:
  QString at(const QString& name) const { return dir_.filePath(name); }
  // Everything in the folder but dot files: no temporary may stay behind.
  QStringList entries() const {
    return QDir(dir_.path())
        .entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot);
  }
  QTemporaryDir dir_;
  // Link targets live here, outside dir_, so a write that went through a link would change them
  // without showing in entries().
  QTemporaryDir outside_;
};

TEST_F(OwnFileTest, WritesANewPrivateFileAndReadsItBack) {
  const QString path = at(QStringLiteral("settings"));
  const OwnFileResult written = WriteOwnFile(path, "abc\r\n");
  ASSERT_TRUE(written.ok()) << written.detail().toStdString();
  struct stat st;
  ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
  // Only the permission bits are compared: owner read and write, nothing for group or others.
  EXPECT_EQ(st.st_mode & 07777, 0600u);
  const OwnFileRead read = ReadOwnFile(path, 1024);
  EXPECT_TRUE(read.result.ok());
  EXPECT_EQ(read.bytes, "abc\r\n");
  // A limit below the file's size cuts the read short instead of failing: two of the five bytes
  // come back.
  EXPECT_EQ(ReadOwnFile(path, 2).bytes, "ab");
  EXPECT_EQ(entries(), QStringList{QStringLiteral("settings")});
}

TEST_F(OwnFileTest, ALinkAtTheNameIsReplacedAndItsTargetKept) {
  const QString target = outside_.filePath(QStringLiteral("victim"));
  {
    QFile file(target);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("precious");
  }
  // The targets are an existing file, a device and a name that does not exist. No write may go
  // through to any of them or create the missing one.
  for (const QString& linkTo :
       {target, QStringLiteral("/dev/null"), outside_.filePath(QStringLiteral("missing"))}) {
    SCOPED_TRACE(linkTo.toStdString());
    const QString path = at(QStringLiteral("link"));
    // Clears the regular file left by the previous round so that the link can be made at the name.
    QFile::remove(path);
    ASSERT_TRUE(QFile::link(linkTo, path));
    // Reading refuses the link without following it.
    const OwnFileRead read = ReadOwnFile(path, 1024);
    EXPECT_EQ(read.result.failureCode, kWriteNotRegular);
    EXPECT_TRUE(read.bytes.isEmpty());
    // The write replaces the link itself with a regular file holding the new bytes.
    ASSERT_TRUE(WriteOwnFile(path, "mine").ok());
    EXPECT_FALSE(IsLink(path));
    EXPECT_EQ(Contents(path), "mine");
    EXPECT_TRUE(IsOwnFile(path));
  }
  // The target's unchanged contents and the still missing name show that no write followed the
  // link.
  EXPECT_EQ(Contents(target), "precious");
  EXPECT_FALSE(QFile::exists(outside_.filePath(QStringLiteral("missing"))));
}

// Things at the name that are no file of ours: writing refuses them with their kind named,
// reading returns at once with nothing.
struct SpecialCase {
  const char* name;
  // Creates the special entry at the encoded name and reports whether that worked. kind is a text
  // the write failure's detail must contain.
  std::function<bool(const QByteArray&)> make;
  const char* kind;
};

class OwnFileSpecialTest : public OwnFileTest, public ::testing::WithParamInterface<SpecialCase> {};

TEST_P(OwnFileSpecialTest, IsRefusedWithoutWaiting) {
  const QString path = at(QStringLiteral("special"));
  const QByteArray name = QFile::encodeName(path);
  ASSERT_TRUE(GetParam().make(name));
  struct stat before;
  // The inode and mode taken here are compared at the end to show the entry was neither replaced
  // nor changed.
  ASSERT_EQ(::lstat(name.constData(), &before), 0);

  const OwnFileRead read = ReadOwnFile(path, 1024);
  EXPECT_EQ(read.result.failureCode, kWriteNotRegular);
  EXPECT_TRUE(read.bytes.isEmpty());
  OwnFileResult opened;
  // Refusal gives -1 and fills in the result passed by reference.
  EXPECT_EQ(OpenOwnFile(path, opened), -1);
  EXPECT_EQ(opened.failureCode, kWriteNotRegular);
  EXPECT_FALSE(IsOwnFile(path));

  const OwnFileResult written = WriteOwnFile(path, "x");
  EXPECT_EQ(written.failureCode, kWriteNotRegular);
  EXPECT_TRUE(written.detail().startsWith(path));
  EXPECT_TRUE(written.detail().contains(QString::fromUtf8(GetParam().kind)))
      << written.detail().toStdString();
  struct stat after;
  ASSERT_EQ(::lstat(name.constData(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(after.st_mode, before.st_mode);
  // Only the special entry remains, so the refused write left no temporary behind.
  EXPECT_EQ(entries().size(), 1) << entries().join(u' ').toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, OwnFileSpecialTest,
    ::testing::Values(
        SpecialCase{"Fifo", [](const QByteArray& n) { return ::mkfifo(n.constData(), 0600) == 0; },
                    "名前付きパイプ"},
        SpecialCase{"Folder", [](const QByteArray& n) { return ::mkdir(n.constData(), 0700) == 0; },
                    "フォルダ"},
        SpecialCase{"Socket",
                    [](const QByteArray& n) {
                      const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
                      sockaddr_un address{};
                      address.sun_family = AF_UNIX;
                      // sun_path needs room for the name and a terminating zero, which the zeroed
                      // address supplies after memcpy. A name too long is reported as failure
                      // instead of being bound cut short.
                      if (fd < 0 || n.size() >= static_cast<qsizetype>(sizeof address.sun_path))
                        return false;
                      std::memcpy(address.sun_path, n.constData(), n.size());
                      // bind creates the socket file at the name, and that file stays after the
                      // descriptor is closed, which is all the test needs.
                      const bool bound =
                          ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
                      ::close(fd);
                      return bound;
                    },
                    "ソケット"}),
    [](const auto& kind) { return std::string(kind.param.name); });

TEST_F(OwnFileTest, ReadingAMissingFileSaysSo) {
  const OwnFileRead read = ReadOwnFile(at(QStringLiteral("none")), 10);
  EXPECT_EQ(read.result.failureCode, kReadMissing);
  EXPECT_FALSE(IsOwnFile(at(QStringLiteral("none"))));
}

TEST_F(OwnFileTest, AFailedWriteKeepsTheOldFileAndNamesTheReason) {
  const QString path = at(QStringLiteral("kept"));
  ASSERT_TRUE(WriteOwnFile(path, "old").ok());
  {
    // A writer dropped before its commit leaves the name as it was.
    OwnFileWriter writer(path);
    // The writer is opened and written to but never committed, and it is destroyed at the end of
    // the scope.
    ASSERT_TRUE(writer.open());
    ASSERT_TRUE(writer.write("new"));
  }
  EXPECT_EQ(Contents(path), "old");
  EXPECT_EQ(entries(), QStringList{QStringLiteral("kept")});

  // A path under folders that do not exist fails at creating, with a system error and a reason
  // text filled in.
  const OwnFileResult missingFolder = WriteOwnFile(at(QStringLiteral("no/such/folder/file")), "x");
  EXPECT_EQ(missingFolder.failureCode, kWriteCannotCreate);
  EXPECT_NE(missingFolder.systemError, 0);
  EXPECT_FALSE(missingFolder.reason().isEmpty());
}

TEST_F(OwnFileTest, AStaleTemporaryOfAKilledWriteIsRemoved) {
  const QString path = at(QStringLiteral("settings"));
  // A leftover named like a temporary of an earlier write of "settings" must be gone after the
  // next write of that name.
  QFile stale(at(QStringLiteral(".settings.own-0badcafe")));
  ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
  stale.close();
  ASSERT_TRUE(WriteOwnFile(path, "x").ok());
  EXPECT_EQ(entries(), QStringList{QStringLiteral("settings")});
}

TEST_F(OwnFileTest, OwnFolderRefusesALinkOrAFile) {
  EXPECT_TRUE(MakeOwnFolder(at(QStringLiteral("copies"))));
  // A second call on a folder that already exists also succeeds.
  EXPECT_TRUE(MakeOwnFolder(at(QStringLiteral("copies"))));
  ASSERT_TRUE(QFile::link(outside_.path(), at(QStringLiteral("linked"))));
  OwnFileResult result;
  // A link at the name is refused even though it points at a real folder, and the failure code is
  // the one used for non-regular files.
  EXPECT_FALSE(MakeOwnFolder(at(QStringLiteral("linked")), &result));
  EXPECT_EQ(result.failureCode, kWriteNotRegular);
}

}  // namespace
}  // namespace tavlo
