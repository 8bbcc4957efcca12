// Hands a document or a web address to the desktop's default program. Handing it over is not
// enough to know it will be shown: xdg-open starts, finds no program, and nothing happens.
// So a program for the kind of target is looked up first.
#pragma once

#include <QString>

namespace tavlo {

// Whether the desktop names a default program for a MIME type ("text/html",
// "x-scheme-handler/https"), as xdg-mime reports it. Without xdg-mime, whether xdg-open
// exists at all.
bool DesktopHasProgramFor(const QString& mimeType);

// Opens a local file or an http(s) address; false when it is certain not to be shown: no
// such file, no program for it, or the desktop refused.
bool OpenInDesktop(const QString& target);

}  // namespace tavlo
