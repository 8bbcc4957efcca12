// The main window: the top strip (address box, edit line, font lists), the sheet grid, the
// badges and the menu bar. It owns the document state and the prompter; the commands behind
// the menu items are wired in by the application controller.
#pragma once

#include "app/prompter.h"
#include "core/document_state.h"

#include <QMainWindow>
#include <QStringList>

#include <array>
#include <functional>
#include <memory>

class QAction;
class QComboBox;
class QFrame;
class QLabel;
class QMenu;

namespace tavlo {

class CellLineEdit;
class ClickableLabel;
class GridControl;

class MainWindow : public QMainWindow {
  Q_OBJECT

 public:
  explicit MainWindow(QWidget* parent = nullptr);
  ~MainWindow() override;

  // Controls, by their designed names.
  GridControl& MSFlexGrid1() { return *grid_; }
  CellLineEdit& Text1() { return *text1_; }
  ClickableLabel& Label1() { return *label1_; }
  QComboBox& ComboFontName() { return *comboFontName_; }
  QComboBox& ComboFontSize() { return *comboFontSize_; }
  QFrame& PictureSum() { return *pictureSum_; }
  QLabel& LabelSum() { return *labelSum_; }
  QFrame& PictureRenBan() { return *pictureRenBan_; }
  QLabel& LabelRenBan() { return *labelRenBan_; }
  QLabel& LabelSEND() { return *labelSend_; }

  // Menu items by menu array and index; nullptr for an index the menu does not have.
  QAction* mFile(int index) const;
  // File > 「文字コードを指定して開き直す」, after the Open item.
  QAction* mReopen() const { return mReopen_; }
  QAction* mEdit(int index) const;
  QAction* mColRow(int index) const;
  QAction* mWindow(int index) const;  // also the template items 15 to 18
  QAction* mhelp(int index) const;
  QAction* mTools(int index) const;
  QMenu& menuTools() { return *menuTools_; }
  QMenu& menuFile() { return *menuFile_; }

  DocumentState& state() { return state_; }
  Prompter& prompter() { return *prompter_; }
  void setPrompter(std::unique_ptr<Prompter> prompter) { prompter_ = std::move(prompter); }

  // A message box titled with the application title unless another title is given.
  PromptAnswer showMessage(const QString& text, PromptIcon icon,
                           PromptButtons buttons = PromptButtons::Ok,
                           PromptAnswer defaultButton = PromptAnswer::None,
                           const QString& title = {});

  // Shows the document's encoding, delimiter and line end at the right end of the menu bar.
  void showFileFormat();
  QLabel& LabelFormat() { return *labelFormat_; }
  // Caption: applicationTitle, " - ", then the document's caption ("無題" when untitled),
  // marked with "*" before it while the sheet has unsaved changes. Runs by itself whenever the
  // program waits for input, so that no command needs to remember it.
  void refreshCaption();

  // Decides whether a close request may go ahead; set by the controller.
  void setCloseHandler(std::function<bool()> handler) { closeHandler_ = std::move(handler); }

  // Places the controls for the current window size (the designed layout rules).
  void layoutControls();

 signals:
  // Asks the cell editor binding to reload the edit line and the address box.
  void currentCellRefreshRequested();
  // Files dropped on the window outside the grid (the edit line included).
  void filesDropped(const QStringList& files);
  // A file on disk became the sheet's document: it was opened, or saved under a new name.
  void documentFileChanged(const QString& path);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  void createControls();
  void createMenus();
  QRect twipsRect(int left, int top, int width, int height) const;
  int toPx(int twips) const;
  int toTwips(int px) const;

  DocumentState state_;
  std::unique_ptr<Prompter> prompter_;
  std::function<bool()> closeHandler_;

  QWidget* central_ = nullptr;
  GridControl* grid_ = nullptr;
  CellLineEdit* text1_ = nullptr;
  ClickableLabel* label1_ = nullptr;
  QComboBox* comboFontName_ = nullptr;
  QComboBox* comboFontSize_ = nullptr;
  QFrame* pictureSum_ = nullptr;
  QLabel* labelSum_ = nullptr;
  QFrame* pictureRenBan_ = nullptr;
  QLabel* labelRenBan_ = nullptr;
  QLabel* labelSend_ = nullptr;
  QLabel* labelFormat_ = nullptr;

  QString shownCaption_;
  bool captionMarked_ = false;

  QMenu* menuTools_ = nullptr;
  QMenu* menuFile_ = nullptr;
  std::array<QAction*, 9> mFile_{};
  QAction* mReopen_ = nullptr;
  std::array<QAction*, 11> mEdit_{};
  std::array<QAction*, 3> mColRow_{};
  std::array<QAction*, 19> mWindow_{};
  std::array<QAction*, 3> mhelp_{};
  std::array<QAction*, 8> mTools_{};
};

}  // namespace tavlo
