// What a file on disk was when the program last read or wrote it, so that a change made by
// another program since (rewritten, replaced by another file, deleted) can be told.
#pragma once

#include <QString>

#include <cstdint>

namespace tavlo {

struct FileIdentity {
  bool exists = false;
  std::int64_t size = 0;
  std::int64_t modifiedNs = 0;  // modification time, nanoseconds since the epoch
  std::uint64_t inode = 0;      // with the device: which file the name leads to
  std::uint64_t device = 0;

  bool operator==(const FileIdentity&) const = default;
};

// The identity of the file the path leads to, symbolic links followed; exists is false when
// there is none (or it cannot be looked at).
FileIdentity IdentityOf(const QString& path);

}  // namespace tavlo
