// Bringing back unsaved work after the program ended without saving it (a crash, a kill, a
// power cut): at start-up, the record such a program left is offered once.
#pragma once

#include "core/recovery_record.h"

namespace tavlo {

class MainWindow;
class RecoveryKeeper;

// Asks about a record left by a program that is no longer running, if there is one. Yes puts
// its sheet into the window and the record becomes the keeper's own; No keeps one copy under
// the data folder's "recovered" folder and removes the record. A record that cannot be read is
// reported, kept there the same way, and never restored. Returns true when a sheet was
// restored.
bool OfferRecovery(MainWindow& window, RecoveryKeeper& keeper);

// Makes a record's sheet the window's document: its cells, file, caption and encoding, an
// empty undo stack, and marked as changed so that the save question follows.
void RestoreRecordedSheet(MainWindow& window, RecoveryReadResult&& record);

}  // namespace tavlo
