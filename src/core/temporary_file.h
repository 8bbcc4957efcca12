// A file is replaced by writing a new one beside it, syncing it and renaming it over the old
// one, so that a failure at any point leaves the old file whole. These are the pieces that the
// program's own files and the user's CSV files share.
#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <sys/types.h>

#include <cerrno>

namespace tavlo {

// Calls a system call again while a signal interrupts it.
int RetryOnInterrupt(auto call) {
  int result;
  do {
    result = call();
  } while (result < 0 && errno == EINTR);
  return result;
}

// The folder part of a path ("." for a bare name) and the name part.
QByteArray FolderOf(const QByteArray& path);
QByteArray NameOf(const QByteArray& path);

// Writes every byte, or returns false with errno set.
bool WriteAll(int fd, const char* bytes, qint64 size);

// Creates a new file beside target, named "." + target's name + tag + 8 hex digits, and locks
// it before anything is written, so that another writer's clean-up leaves it alone. Returns
// its descriptor and sets name, or -1 with errno set.
int CreateLockedTemporary(const QByteArray& target, QByteArrayView tag, mode_t mode,
                          QByteArray& name);

// Removes the temporaries that writes of target killed midway left; a write still running
// keeps its own locked.
void RemoveStaleTemporaryFiles(const QByteArray& target, QByteArrayView tag);

// Closes fd and removes the file called name, where there is one; both are reset.
void DiscardTemporary(int& fd, QByteArray& name);

// Makes a rename into path's folder durable. Some file systems refuse to sync a folder; the
// new content is in place all the same, so that is let be.
void SyncFolderOf(const QByteArray& path);

}  // namespace tavlo
