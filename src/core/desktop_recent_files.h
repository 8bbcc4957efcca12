// The desktop's list of recently used files (the XDG recently-used.xbel that file choosers and
// file managers show): a file the program opened or saved is added to it, the entries of
// other programs kept as they are.
#pragma once

#include <QDateTime>
#include <QString>

namespace tavlo {

struct DesktopRecentUse {
  QString path;         // the absolute path of the file
  QString mimeType;     // e.g. "text/csv"
  QString application;  // the program's name as the desktop shows it
  QString exec;         // how to open the file again, "%f" standing for it
  QDateTime when;
};

// $XDG_DATA_HOME/recently-used.xbel (else ~/.local/share/recently-used.xbel).
QString DesktopRecentFilesPath();

// Adds or refreshes the file's entry in the list at listPath. A list that cannot be read as
// one is left untouched; false then, and when it cannot be written.
bool AddDesktopRecentUse(const QString& listPath, const DesktopRecentUse& use);

}  // namespace tavlo
