// The serial-number badge PictureRenBan/LabelRenBan: offered when the user selects two
// neighbouring cells whose numbers differ (the anchor and the cell below it or to its right).
// Press it, move the pointer over the grid, press it again: the series is written from the
// anchor to the row or column reached, after one whole-sheet undo snapshot.
#pragma once

#include "editing/serial_series.h"

#include <QObject>
#include <QString>

#include <optional>

class QLabel;

namespace tavlo {

class MainWindow;
class SumBadge;

class SerialBadge : public QObject {
  Q_OBJECT
 public:
  // Arming the fill hides the sum badge, so that only one badge stands on the sheet while
  // the selection stretches.
  SerialBadge(MainWindow& window, SumBadge& sumBadge);

  // The selection-change handling: recognises a pair and shows the badge with "連番", or
  // hides it; either way an armed fill ends. Runs for the user's own selection changes only
  // (the grid's SelChange and the end of a mouse gesture), never for the drag's own steps.
  void SelChange();
  // Reads the anchor (the current cell) and the pair's second cell (the selection's other
  // corner). False, with no series kept, when a number does not fit a double.
  bool RecordSerialStart();
  // A press on LabelRenBan, any button: arms the fill, or once the badge shows a number,
  // writes the series.
  void LabelRenBanMouseDown();
  // The grid's mouse movement: while armed, the selection, the badge and its caption follow
  // the pointer (x and y in twips from the grid's cells' corner).
  void MouseMove(Qt::MouseButtons buttons, Qt::KeyboardModifiers shift, int x, int y);
  // Writes the series from the anchor to the drag's end and moves the cursor to the cell the
  // pointer was last over.
  void FillSerialNumbers();

  // The badge's mode: "0" no pair, "1"/"2" a vertical/horizontal pair, "10"/"20" armed.
  const QString& Tag() const { return tag_; }
  bool isShown() const;
  bool isArmed() const { return tag_ == u"10" || tag_ == u"20"; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void hide();
  // Keeps the shown badge on its cell's corner as the grid scrolls.
  void followGrid();
  // Hides the badge once rows or columns were inserted or removed under it.
  void checkShape();
  // The badge belongs to the current cell; a cursor moved by the program since (the edit
  // line, a command) leaves it behind, and then it must not act.
  bool anchorIsCurrent() const;
  // The data row or column under the pointer; the header row or column gives the first
  // one, the empty space past the sheet's end the last one.
  int pointerRow(int y) const;
  int pointerCol(int x) const;

  MainWindow& window_;
  SumBadge& sumBadge_;
  QLabel* label_;  // watched for presses; kept so the filter never asks the window
  QString tag_ = QStringLiteral("0");
  int serialAnchorRow_ = 0;
  int serialAnchorCol_ = 0;
  int pairRowSel_ = 0;  // the pair's second cell, to tell the pair still stands at the press
  int pairColSel_ = 0;
  std::optional<SerialSeries> series_;
  int serialEndRow_ = 0;
  int serialEndCol_ = 0;
  // The cell the pointer was last over during the drag, where the cursor goes after the fill.
  int pointerRow_ = 0;
  int pointerCol_ = 0;
  // The sheet's counts when the badge was shown.
  int shownRows_ = 0;
  int shownCols_ = 0;
};

}  // namespace tavlo
