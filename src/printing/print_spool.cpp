#include "printing/print_spool.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>

#include <cstdio>

namespace tavlo {

QString CreateSpoolFile(const QString& folder, const QString& prefix) {
  const QDir dir(folder);
  for (int attempt = 0; attempt < 16; ++attempt) {
    const QString name = prefix + QString::number(QRandomGenerator::global()->generate64(), 16) +
                         QStringLiteral(".part");
    QFile file(dir.filePath(name));
    // NewOnly never opens a file someone else made with the same name.
    if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) return file.fileName();
    if (file.error() != QFileDevice::OpenError || !dir.exists()) return {};
  }
  return {};
}

bool ReplaceWithSpool(const QString& spool, const QString& target) {
  const QFileInfo info(target);
  const QString resolved = info.isSymLink() && info.exists() ? info.canonicalFilePath() : target;
  return std::rename(QFile::encodeName(spool).constData(),
                     QFile::encodeName(resolved).constData()) == 0;
}

bool SubmitToQueue(const QueueJob& job) {
  QStringList arguments{QStringLiteral("-d"), job.queue,
                        QStringLiteral("-t"), job.title,
                        QStringLiteral("-n"), QString::number(std::max(job.copies, 1))};
  if (job.copies > 1) arguments << QStringLiteral("-o") << QStringLiteral("Collate=True");
  if (!job.media.isEmpty())
    arguments << QStringLiteral("-o") << QStringLiteral("media=") + job.media;
  if (job.landscape) arguments << QStringLiteral("-o") << QStringLiteral("landscape");
  arguments << QStringLiteral("--") << job.file;
  QProcess lp;
  lp.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  lp.setStandardOutputFile(QProcess::nullDevice());
  lp.start(QStringLiteral("lp"), arguments);
  if (!lp.waitForFinished(120'000)) {
    lp.kill();
    lp.waitForFinished();
    return false;
  }
  return lp.exitStatus() == QProcess::NormalExit && lp.exitCode() == 0;
}

}  // namespace tavlo
