/*
 * Manages a print job's file while it is written, and hands a finished queue job to lp. A
 * SpoolFile clears files left by killed jobs for the same target, creates its own locked
 * temporary, and later either renames it over the target or discards it. SubmitToQueue builds lp's
 * arguments, then waits for lp in a nested event loop that a poll timer can end, either on request
 * or after a timeout.
 */
#include "printing/print_spool.h"

#include "core/temporary_file.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTimer>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>

namespace tavlo {
namespace {

// Told from the temporaries of saves beside the same file by this tag.
constexpr QByteArrayView kSpoolTag(".print-");
constexpr int kLpPollMs = 50;
// 120000 ms is the two minutes after which lp is given up.
constexpr qint64 kLpTimeoutMs = 120'000;

// Earlier versions named a PDF job's file "." + the target's name + "." + up to 16 hex digits +
// ".part" and did not lock it; one that a killed job left goes the same way.
void RemoveUnlockedEarlierSpools(const QString& target) {
  // For a target of /tmp/sheet.pdf the prefix is ".sheet.pdf." and the suffix ".part", so
  // ".sheet.pdf.3fa2.part" matches and ".sheet.pdf.x.part" does not.
  const QFileInfo info(target);
  static const QRegularExpression hex(QStringLiteral("^[0-9a-f]{1,16}$"));
  const QString prefix = u'.' + info.fileName() + u'.';
  const QString suffix = QStringLiteral(".part");
  const QDir folder = info.absoluteDir();
  // Compared by hand: the target's name may hold the characters of a wildcard pattern.
  for (const QString& name : folder.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
    if (!name.startsWith(prefix) || !name.endsWith(suffix) ||
        !hex.match(name.mid(prefix.size(), name.size() - prefix.size() - suffix.size())).hasMatch())
      continue;
    const QByteArray path = QFile::encodeName(folder.filePath(name));
    // O_NOFOLLOW skips symbolic links and O_NONBLOCK keeps the open from waiting on a special
    // file; a file that cannot be opened is left alone.
    const int fd = ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat st;
    // The non-blocking exclusive lock succeeds only when no other open descriptor holds a lock on
    // the file, so a file still being written under a lock is skipped.
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0)
      ::unlink(path.constData());
    ::close(fd);
  }
}

}  // namespace

bool SpoolFile::create(const QString& target, int mode) {
  // Lets go of any file this object already holds before a new one is made.
  discard();
  const QByteArray name = QFile::encodeName(QFileInfo(target).absoluteFilePath());
  // Leftovers are cleared before the new file is created, so the new file is never among those
  // removed.
  RemoveStaleTemporaryFiles(name, kSpoolTag);
  RemoveUnlockedEarlierSpools(target);
  fd_ = CreateLockedTemporary(name, kSpoolTag, static_cast<mode_t>(mode), name_);
  return fd_ >= 0;
}

QString SpoolFile::path() const {
  return QFile::decodeName(name_);
}

bool SpoolFile::replace(const QString& target) {
  if (!isOpen()) return false;
  const QFileInfo info(target);
  // A dangling link is not resolved, so the link itself is replaced.
  const QString resolved = info.isSymLink() && info.exists() ? info.canonicalFilePath() : target;
  // On failure the file and its descriptor stay, so a later discard can still remove it.
  if (std::rename(name_.constData(), QFile::encodeName(resolved).constData()) != 0) return false;
  // Clearing the name before closing leaves discard, and the destructor, with no path to remove.
  name_.clear();
  ::close(fd_);
  fd_ = -1;
  return true;
}

void SpoolFile::discard() {
  DiscardTemporary(fd_, name_);
}

QString QueueSpoolTarget() {
  return QDir(QDir::tempPath()).filePath(QStringLiteral("tavlo-print"));
}

QueueSubmit SubmitToQueue(const QueueJob& job, const std::function<bool()>& keepWaiting) {
  // A copy count below 1 is sent as 1.
  QStringList arguments{QStringLiteral("-d"), job.queue,
                        QStringLiteral("-t"), job.title,
                        QStringLiteral("-n"), QString::number(std::max(job.copies, 1))};
  // The collate option is only passed when more than one copy is wanted.
  if (job.copies > 1) arguments << QStringLiteral("-o") << QStringLiteral("Collate=True");
  if (!job.media.isEmpty())
    arguments << QStringLiteral("-o") << QStringLiteral("media=") + job.media;
  if (job.landscape) arguments << QStringLiteral("-o") << QStringLiteral("landscape");
  // "--" ends lp's options, so a file name starting with "-" is not taken as one.
  arguments << QStringLiteral("--") << job.file;
  QProcess lp;
  lp.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  lp.setStandardOutputFile(QProcess::nullDevice());
  QEventLoop loop;
  QObject::connect(&lp, &QProcess::finished, &loop, &QEventLoop::quit);
  // errorOccurred also fires for errors while lp runs; only one that leaves it not running ends
  // the wait.
  QObject::connect(&lp, &QProcess::errorOccurred, &loop, [&loop, &lp] {
    if (lp.state() == QProcess::NotRunning) loop.quit();
  });
  bool stopped = false;
  QElapsedTimer waited;
  QTimer poll;
  poll.setInterval(kLpPollMs);
  // Once stopped is set it stays set; the same tick checks the timeout, measured from before lp
  // starts.
  QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
    if (keepWaiting && !keepWaiting()) stopped = true;
    if (stopped || waited.elapsed() >= kLpTimeoutMs) loop.quit();
  });
  waited.start();
  lp.start(QStringLiteral("lp"), arguments);
  // If lp already failed to start, the loop is skipped; it would otherwise wait for the poll.
  if (lp.state() != QProcess::NotRunning) {
    poll.start();
    loop.exec();
    poll.stop();
  }
  // Still running here means the wait was stopped or timed out; lp is killed and reaped before
  // returning.
  if (lp.state() != QProcess::NotRunning) {
    lp.kill();
    lp.waitForFinished();
    return stopped ? QueueSubmit::Stopped : QueueSubmit::Refused;
  }
  if (lp.error() == QProcess::FailedToStart) return QueueSubmit::Refused;
  // Only a normal exit with code 0 counts as handed over.
  return lp.exitStatus() == QProcess::NormalExit && lp.exitCode() == 0 ? QueueSubmit::Done
                                                                       : QueueSubmit::Refused;
}

}  // namespace tavlo
