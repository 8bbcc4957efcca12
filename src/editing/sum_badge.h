// The selection-sum badge PictureSum/LabelSum: shown at the bottom-right corner of the empty
// end cell of a run selected with the mouse, with the run's sum; a click writes the sum into
// that cell.
#pragma once

#include <QObject>

class QLabel;

namespace tavlo {

class MainWindow;

class SumBadge : public QObject {
  Q_OBJECT
 public:
  explicit SumBadge(MainWindow& window);

  // Checks the selection after a mouse release and shows the badge when it is a run.
  void ShowSelectionSum();
  // LabelSum's click: takes a snapshot of the end cell, writes the sum into it, marks the
  // sheet as changed and hides the badge.
  void LabelSumClick();
  // A press on the grid hides the badge.
  void Hide();
  bool isShown() const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  MainWindow& window_;
  QLabel* label_;  // watched for clicks; kept so the filter never asks the window
  // The empty cell the shown sum belongs to. A keyboard move or another sheet can change the
  // selection while the badge stays up; the sum must never land anywhere else.
  int endRow_ = -1;
  int endCol_ = -1;
};

}  // namespace tavlo
