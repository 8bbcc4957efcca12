// The files a print job writes before it is whole: a PDF's temporary file beside the chosen
// one, renamed over it at the end, and a queue's spool file, handed to the queue at the end.
// A job cancelled halfway removes its file and leaves nothing behind; one killed halfway leaves
// it, and the next job for the same place removes it, as saving a file does with the
// temporaries of a save killed midway (temporary_file.h).
#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

namespace tavlo {

// A job's file while it is written: locked for as long as this lives, so that another job's
// clean-up leaves it alone. Removes the file unless it was renamed away (ReplaceWith) first.
class SpoolFile {
 public:
  SpoolFile() = default;
  SpoolFile(const SpoolFile&) = delete;
  SpoolFile& operator=(const SpoolFile&) = delete;
  ~SpoolFile() { discard(); }

  // Makes a new file beside target (hidden, named after it), after removing those that jobs
  // for target killed midway left there; mode as for any new file (less the umask). false
  // when none can be made there.
  bool create(const QString& target, int mode);
  bool isOpen() const { return fd_ >= 0; }
  QString path() const;
  // Renames the file over target in one step; when target is a symbolic link, the file it leads
  // to is replaced. false when the rename fails (the file then stays, to be discarded).
  bool replace(const QString& target);
  // Removes the file, if any, and lets go of it.
  void discard();

 private:
  int fd_ = -1;
  QByteArray name_;
};

// Where a queue's spool files go: a name in the temporary folder that they are made beside.
QString QueueSpoolTarget();

struct QueueJob {
  QString queue;
  QString file;
  QString title;
  int copies = 1;
  QString media;  // the paper's name as the queue knows it ("A4")
  bool landscape = false;
};

enum class QueueSubmit {
  Done,
  Refused,  // lp failed, could not start, or took longer than two minutes
  Stopped,  // keepWaiting said no; lp was ended before it finished
};

// Hands a whole PDF file to a print queue with the system's "lp", copies collated. lp runs as a
// process of its own while the program's events go on being handled (the window stays drawn
// and a progress dialog answers); keepWaiting, when given, is asked every few tens of
// milliseconds whether to go on waiting for it.
QueueSubmit SubmitToQueue(const QueueJob& job, const std::function<bool()>& keepWaiting = {});

}  // namespace tavlo
