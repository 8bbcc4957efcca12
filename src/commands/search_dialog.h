// The search dialog Form3: find the next cell holding a text, replace it there or in every
// cell of the used area. The walk and the matching are in search/; this dialog moves the
// cursor, writes the cells, takes the undo snapshots and asks through the prompter.
//
// The walks test only the cells that hold text, so a huge sparse sheet costs what its texts
// cost. A walk that still takes longer than a second shows a progress window with キャンセル;
// a cancelled find reports nothing, a cancelled replace all is taken back as a whole. The
// search and replacement texts are remembered for the rest of the session, and replace all
// ends by saying how many cells it changed.
#pragma once

#include <QDialog>

#include <array>
#include <functional>
#include <memory>

class QLabel;
class QLineEdit;
class QPushButton;

namespace tavlo {

class MainWindow;
class SearchMatcher;

class SearchDialog : public QDialog {
  Q_OBJECT

 public:
  // Loads the dialog in find mode: the search position is the cursor and the searched area
  // is measured now.
  explicit SearchDialog(MainWindow& window);
  ~SearchDialog() override;

  // Replace mode shows the replacement box and the replace-all button.
  void setReplaceMode(bool replace);
  bool replaceMode() const;

  QLabel& Label1() { return *label1_; }
  QLineEdit& Text1() { return *text1_; }
  QLabel& Label2() { return *label2_; }
  QLineEdit& Text2() { return *text2_; }
  QPushButton& Command1(int index) { return *command1_.at(static_cast<std::size_t>(index)); }

  int searchRow() const { return searchRow_; }
  int searchCol() const { return searchCol_; }

  // 1 when the cell at the search position holds the search text; the cursor is then on it
  // and the view centred.
  int MatchSearchCell();
  // 1 on a hit after the search position (which moves there), 0 after a full circuit.
  int FindNext();
  // Replaces in the cell at the search position and keeps cellTextBefore in step.
  void ReplaceInCell();
  // The three buttons: 0 find next, 1 replace, 2 replace all.
  void Command1Click(int index);

  // Asked once per row a walk visits; true stops the walk as キャンセル would. Without one,
  // the progress window's button decides.
  void setStopRequest(std::function<bool()> stop) { stopRequest_ = std::move(stop); }
  bool lastWalkCancelled() const { return cancelled_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void ReplaceAll();
  // Runs a walk over the area with the progress window and the stop request.
  template <typename Run>
  void runWalk(Run&& run);
  int rowEnd(int row) const;
  void moveCursorToSearchPosition();
  bool cellMatches(SearchMatcher& search, int row, int col) const;
  SearchMatcher& matcher();

  MainWindow& window_;
  QLabel* label1_ = nullptr;
  QLineEdit* text1_ = nullptr;
  QLabel* label2_ = nullptr;
  QLineEdit* text2_ = nullptr;
  std::array<QPushButton*, 3> command1_{};

  int searchRow_ = 0;
  int searchCol_ = 0;
  int searchLastRow_ = -1;
  int searchLastCol_ = -1;
  // The matcher of the search box's text, made again when that text changes.
  std::unique_ptr<SearchMatcher> matcher_;
  QString matcherText_;
  std::function<bool()> stopRequest_;
  bool cancelled_ = false;
};

// Edit > 検索 and 置換: the dialog in find or replace mode, shown modal.
void ShowSearchDialog(MainWindow& window, bool replaceMode);

}  // namespace tavlo
