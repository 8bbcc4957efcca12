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
// A record still being finished by the writer of a program that has just ended is waited for
// this long before the offer is decided.
inline constexpr int kWaitForWriterMs = 5000;

bool OfferRecovery(MainWindow& window, RecoveryKeeper& keeper);

// The same when the program was started with a file, which is open now: the file stays the
// window's sheet. A record of that very file (its path and identity as opened) is offered to
// apply to it; No keeps it as OfferRecovery's No does. Any other record is left for a start
// without a file, and the status bar says there is one. Returns true when the record was
// applied.
bool OfferRecoveryForOpenedFile(MainWindow& window, RecoveryKeeper& keeper);

// Makes a record's sheet the window's document: its cells, file, caption and encoding, an
// empty undo stack, and marked as changed so that the save question follows.
void RestoreRecordedSheet(MainWindow& window, RecoveryReadResult&& record);

}  // namespace tavlo
