// Dialogs are placed in fixed units for the fonts they were designed with; the fonts installed
// on a machine may be wider or taller. This grows a dialog placed that way, and everything
// placed in it, until every text and the caption fit.
#pragma once

class QWidget;

namespace tavlo {

// Scales the dialog and its children placed without a layout by one factor across and one
// down, each at least 1: enough for every label, button and box to show its whole text, and
// for the caption to fit beside the window manager's buttons. Call once the texts are set.
void FitDialogToText(QWidget& dialog);

}  // namespace tavlo
