// Where the program keeps its own files (undo snapshots, templates, print settings): the
// user's data folder followed by the name of the folder that holds the executable.
#pragma once

#include <QString>

namespace tavlo {

// The folder name used when the executable's folder is shared by many programs or says
// nothing (a build tree).
inline constexpr char16_t kFallbackDataFolderName[] = u"TavloEditor";

// $XDG_DATA_HOME (else ~/.local/share), "/", and the executable folder's name or the fallback.
QString DataFolderPath(const QString& executableDir);

// Creates the folder (and its parents) when missing and makes it private to the user (0700).
// Returns false when it cannot be created.
bool MakeDataFolder(const QString& path);

}  // namespace tavlo
