/*
 * Fills a FileIdentity from stat, which follows links; an empty path or failed stat leaves exists
 * false.
 */
#include "core/file_identity.h"

#include <QFile>

#include <sys/stat.h>

namespace tavlo {

FileIdentity IdentityOf(const QString& path) {
  FileIdentity identity;
  struct stat st;
  if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &st) != 0) return identity;
  identity.exists = true;
  identity.size = st.st_size;
  // Seconds and nanoseconds merge into one count.
  identity.modifiedNs =
      static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec;
  identity.inode = st.st_ino;
  identity.device = st.st_dev;
  return identity;
}

}  // namespace tavlo
