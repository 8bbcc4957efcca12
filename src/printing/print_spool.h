// The files a print job writes before it is whole: a PDF's temporary file beside the chosen
// one, renamed over it at the end, and a queue's spool file, handed to the queue at the end.
// A job cancelled halfway removes its file and leaves nothing behind.
#pragma once

#include <QString>

namespace tavlo {

// A new empty file in folder whose name starts with prefix, made with the permissions any new
// file gets (0666 less the umask); empty when none can be made there.
QString CreateSpoolFile(const QString& folder, const QString& prefix);

// Renames spool over target in one step; when target is a symbolic link, the file it leads to
// is replaced. false when the rename fails (spool then stays).
bool ReplaceWithSpool(const QString& spool, const QString& target);

struct QueueJob {
  QString queue;
  QString file;
  QString title;
  int copies = 1;
  QString media;  // the paper's name as the queue knows it ("A4")
  bool landscape = false;
};

// Hands a whole PDF file to a print queue with the system's "lp", copies collated; false when
// the queue does not take it.
bool SubmitToQueue(const QueueJob& job);

}  // namespace tavlo
