// A job's files and its hand-over to a queue: what a killed job left is removed by the next, and
// lp runs while the program goes on handling its events.
#include "printing/print_spool.h"
#include "printing/qt_printer.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

namespace tavlo {
namespace {

using namespace Qt::StringLiterals;

QStringList HiddenEntries(const QString& folder) {
  return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

void WriteFile(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(bytes);
}

// A PDF job killed midway left its file beside the target; the next job there removes it, but
// not the file of a job still running.
TEST(PrintSpool, TheNextJobRemovesWhatAKilledJobLeft) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString target = dir.filePath(QStringLiteral("sheet.pdf"));
  SpoolFile running;
  ASSERT_TRUE(running.create(target, 0666));
  const QString killed = dir.filePath(QStringLiteral(".sheet.pdf.print-0badf00d"));
  WriteFile(killed, "%PDF-1.4 half a page");
  // As earlier versions named it.
  const QString killedEarlier = dir.filePath(QStringLiteral(".sheet.pdf.3f9c2e7a1b5d.part"));
  WriteFile(killedEarlier, "%PDF-1.4 half a page");
  const QString users = dir.filePath(QStringLiteral(".sheet.pdf.notes.part"));
  WriteFile(users, "not ours");

  QtPrinter printer;
  ASSERT_TRUE(printer.makeCurrent(QString::fromUtf16(kPdfPrinterName)));
  printer.setOutputFile(target);
  ASSERT_TRUE(printer.beginDoc(QStringLiteral("doc")));
  EXPECT_TRUE(printer.startPage());
  printer.rectangle(10, 10, 200, 200);
  EXPECT_TRUE(printer.endPage());
  ASSERT_TRUE(printer.endDoc());

  EXPECT_FALSE(QFile::exists(killed));
  EXPECT_FALSE(QFile::exists(killedEarlier));
  EXPECT_EQ(HiddenEntries(dir.path()),
            (QStringList{QStringLiteral(".sheet.pdf.notes.part"),
                         QFileInfo(running.path()).fileName(), QStringLiteral("sheet.pdf")}));
  running.discard();
  EXPECT_EQ(HiddenEntries(dir.path()),
            (QStringList{QStringLiteral(".sheet.pdf.notes.part"), QStringLiteral("sheet.pdf")}));
}

// A stand-in for the system's lp, first on the PATH while it lives.
class FakeLp {
 public:
  explicit FakeLp(const QByteArray& script) : path_(qgetenv("PATH")) {
    const QString lp = dir_.filePath(QStringLiteral("lp"));
    WriteFile(lp, "#!/bin/sh\n" + script);
    QFile::setPermissions(lp, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    qputenv("PATH", QFile::encodeName(dir_.path()) + ':' + path_);
  }
  ~FakeLp() { qputenv("PATH", path_); }
  QString file(const QString& name) const { return dir_.filePath(name); }

 private:
  QTemporaryDir dir_;
  QByteArray path_;
};

QueueJob SampleJob() {
  QueueJob job;
  job.queue = QStringLiteral("office");
  job.file = QStringLiteral("/tmp/job.pdf");
  job.title = QStringLiteral("TavloEditor - 一覧.csv");
  job.copies = 2;
  job.media = QStringLiteral("A4");
  job.landscape = true;
  return job;
}

TEST(PrintSpool, LpGetsTheJobAndItsAnswerCounts) {
  {
    FakeLp lp("printf '%s\\n' \"$@\" > \"$(dirname \"$0\")/args\"\n");
    EXPECT_EQ(SubmitToQueue(SampleJob()), QueueSubmit::Done);
    QFile args(lp.file(QStringLiteral("args")));
    ASSERT_TRUE(args.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(args.readAll()).split(u'\n', Qt::SkipEmptyParts),
              (QStringList{u"-d"_s, u"office"_s, u"-t"_s, u"TavloEditor - 一覧.csv"_s, u"-n"_s,
                           u"2"_s, u"-o"_s, u"Collate=True"_s, u"-o"_s, u"media=A4"_s, u"-o"_s,
                           u"landscape"_s, u"--"_s, u"/tmp/job.pdf"_s}));
  }
  {
    FakeLp lp("exit 3\n");
    EXPECT_EQ(SubmitToQueue(SampleJob()), QueueSubmit::Refused);
  }
  {
    // No lp at all.
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", "/nonexistent");
    EXPECT_EQ(SubmitToQueue(SampleJob()), QueueSubmit::Refused);
    qputenv("PATH", path);
  }
}

// While lp takes its time the program's events are handled, and the user may stop waiting.
TEST(PrintSpool, WaitingForLpKeepsTheEventsGoingAndCanBeStopped) {
  FakeLp lp("exec sleep 600\n");
  bool eventHandled = false;
  QTimer::singleShot(0, [&] { eventHandled = true; });
  int asked = 0;
  EXPECT_EQ(SubmitToQueue(SampleJob(),
                          [&] {
                            ++asked;
                            return !eventHandled;
                          }),
            QueueSubmit::Stopped);
  EXPECT_TRUE(eventHandled);
  EXPECT_GE(asked, 1);
}

}  // namespace
}  // namespace tavlo
