// Saving as other processes see it: a save killed at any moment, and saves made by a user other
// than the file's owner. These tests fork, so they live in a binary of their own without the
// Qt application (and its threads) of the other tests.
#include "csvformat/csv_writer.h"
#include "csvformat/safe_file_writer.h"
#include "support/test_seed.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <grp.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <chrono>
#include <functional>
#include <random>
#include <thread>

namespace tavlo {
namespace {

using namespace Qt::StringLiterals;

QByteArray ReadAll(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

QStringList Temporaries(const QString& folder) {
  return QDir(folder).entryList({u".*.tavlo-*"_s}, QDir::Files | QDir::Hidden);
}

// A sheet of about 30 MB whose every cell is the same text, so that it costs no memory.
class UniformSheet : public CsvCellSource {
 public:
  UniformSheet(QChar fill, int rowCount) : text_(18, fill), rows(rowCount) {}
  QStringView cell(int, int) const override { return text_; }

 private:
  QString text_;

 public:
  const int rows;
  static constexpr int kCols = 8;
};

// Runs body in a child process and returns its exit status, or -1 when it did not exit.
int RunInChild(const std::function<int()>& body) {
  const pid_t pid = ::fork();
  if (pid == 0) ::_exit(body());
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(KillDuringSave, TheFileIsAlwaysWholeAndTheNextSaveRemovesTheLeftovers) {
  QTemporaryDir dir;
  const QString path = dir.filePath(u"sheet.csv"_s);
  const UniformSheet oldSheet(u'o', 200'000), newSheet(u'n', 210'000);
  const QByteArray oldBytes =
      EncodeCsv(oldSheet, oldSheet.rows, UniformSheet::kCols, TextEncoding::Cp932);
  const QByteArray newBytes =
      EncodeCsv(newSheet, newSheet.rows, UniformSheet::kCols, TextEncoding::Cp932);
  ASSERT_GT(oldBytes.size(), 30'000'000);

  const auto started = std::chrono::steady_clock::now();
  ASSERT_TRUE(
      WriteCsvFile(path, oldSheet, oldSheet.rows, UniformSheet::kCols, TextEncoding::Cp932).ok());
  const auto saveTime = std::chrono::steady_clock::now() - started;

  std::mt19937 random(test::FreshSeed());
  std::uniform_int_distribution<long long> moment(
      0, std::chrono::duration_cast<std::chrono::microseconds>(saveTime).count() * 3 / 2);
  int olds = 0, news = 0, leftovers = 0;
  for (int kill = 0; kill < 12; ++kill) {
    const pid_t pid = ::fork();
    if (pid == 0) {
      for (;;)
        WriteCsvFile(path, newSheet, newSheet.rows, UniformSheet::kCols, TextEncoding::Cp932);
    }
    std::this_thread::sleep_for(std::chrono::microseconds(moment(random)));
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);

    const QByteArray now = ReadAll(path);
    ASSERT_TRUE(now == oldBytes || now == newBytes) << "kill " << kill << ": " << now.size();
    (now == oldBytes ? olds : news) += 1;
    leftovers += !Temporaries(dir.path()).isEmpty();

    // The next save takes the old content back and leaves no temporary behind.
    ASSERT_TRUE(
        WriteCsvFile(path, oldSheet, oldSheet.rows, UniformSheet::kCols, TextEncoding::Cp932).ok());
    ASSERT_EQ(Temporaries(dir.path()), QStringList()) << "kill " << kill;
  }
  std::printf("12 kills: %d old, %d new, %d left a temporary\n", olds, news, leftovers);
}

TEST(StaleTemporaries, OnlyThoseNoSaveHoldsAreRemoved) {
  QTemporaryDir dir;
  const QString path = dir.filePath(u"a.csv"_s);
  const QString stale = dir.filePath(u".a.csv.tavlo-0000abcd"_s);
  const QString otherFile = dir.filePath(u".b.csv.tavlo-0000abcd"_s);
  const QString notOurs = dir.filePath(u".a.csv.tavlo-backup"_s);
  for (const QString& name : {stale, otherFile, notOurs}) {
    QFile file(name);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  }
  SafeFileWriter running(path);
  ASSERT_TRUE(running.open());  // its own temporary is locked for as long as it lives
  EXPECT_FALSE(QFile::exists(stale));
  RemoveStaleTemporaries(path);
  EXPECT_EQ(Temporaries(dir.path()).size(), 3);  // the running save's, b's and the look-alike
  ASSERT_TRUE(running.write("x") && running.commit());
  EXPECT_EQ(ReadAll(path), QByteArray("x"));
  EXPECT_TRUE(QFile::exists(otherFile));
  EXPECT_TRUE(QFile::exists(notOurs));
}

// The following need to save as a user who does not own the file.
class OtherUserSave : public ::testing::Test {
 protected:
  void SetUp() override {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as another user";
    ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0777), 0);
  }
  // Runs body as the user nobody, a member of group kGroup only.
  int asNobody(const std::function<int()>& body) {
    return RunInChild([&] {
      const gid_t groups[] = {kGroup};
      if (::setgroups(1, groups) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)
        return 100;
      return body();
    });
  }
  static constexpr uid_t kNobody = 65534;
  static constexpr gid_t kGroup = 4242;
  QTemporaryDir dir;
};

TEST_F(OtherUserSave, AGroupWritableFileKeepsItsGroupAndPermissions) {
  const QString path = dir.filePath(u"shared.csv"_s);
  const QByteArray name = QFile::encodeName(path);
  {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("old\r\n");
  }
  ASSERT_EQ(::chown(name.constData(), 0, kGroup), 0);
  ASSERT_EQ(::chmod(name.constData(), 0664), 0);
  EXPECT_EQ(asNobody([&] { return WriteFileAtomically(path, "new\r\n").failureCode; }), 0);
  struct stat st;
  ASSERT_EQ(::stat(name.constData(), &st), 0);
  EXPECT_EQ(st.st_gid, kGroup);
  EXPECT_EQ(st.st_mode & 07777, 0664u);
  EXPECT_EQ(ReadAll(path), QByteArray("new\r\n"));
}

TEST_F(OtherUserSave, AWritableFileInAClosedFolderIsSavedInPlaceWithACopyFirst) {
  const QString folder = dir.filePath(u"closed"_s);
  const QString backups = dir.filePath(u"data/before-save"_s);
  ASSERT_TRUE(QDir().mkpath(folder));
  ASSERT_TRUE(QDir().mkpath(backups));
  ASSERT_EQ(::chmod(QFile::encodeName(dir.filePath(u"data"_s)).constData(), 0777), 0);
  ASSERT_EQ(::chmod(QFile::encodeName(backups).constData(), 0777), 0);
  const QString path = folder + u"/report.csv"_s;
  const QByteArray old(20'000, 'o');
  {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(old);
  }
  ASSERT_EQ(::chown(QFile::encodeName(path).constData(), kNobody, kNobody), 0);
  ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0555), 0);
  SafeWriteOptions options;
  options.backupFolder = backups;

  // Refused without a place for the copy, as before.
  // The child's exit status carries the number the user would see.
  EXPECT_EQ(asNobody([&] {
              return FailureCodeOf(WriteFileAtomically(path, "new", {}).failureCode).number;
            }),
            FailureCodeOf(kWriteCannotCreate).number);
  EXPECT_EQ(asNobody([&] { return WriteFileAtomically(path, "new", options).failureCode; }), 0);
  EXPECT_EQ(ReadAll(path), QByteArray("new"));
  EXPECT_FALSE(QFile::exists(backups + u"/report.csv"_s));

  // A failure midway puts the old content back from the copy, which then goes.
  {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(old);
  }
  const int failure = asNobody([&] {
    ::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{50'000, 50'000};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    const SafeWriteResult result =
        WriteFileAtomically(path, QByteArray(200'000, 'n'), SafeWriteOptions{options});
    return result.restored && result.backupPath.isEmpty() ? FailureCodeOf(result.failureCode).number
                                                          : 99;
  });
  EXPECT_EQ(failure, FailureCodeOf(kWriteFailed).number);
  EXPECT_EQ(ReadAll(path), old);
  EXPECT_FALSE(QFile::exists(backups + u"/report.csv"_s));
}

}  // namespace
}  // namespace tavlo
