// The print window "印刷": the printer, paper, orientation, copies, margins and grid-line
// settings, a row of options below them (titles on every page, page numbers, the file's name,
// fitting to the width, the selection only), a preview of one page with the page selector, and
// the print job. Modal over the main window; its settings are read from the settings file when
// it opens and written back whenever it closes.
#pragma once

#include "printcore/page_breaks.h"
#include "printcore/print_settings.h"
#include "printing/page_drawing.h"
#include "printing/page_picture.h"

#include <QDialog>

#include <array>
#include <memory>

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollBar;
class QWidget;

namespace tavlo {

class MainWindow;
class PreviewView;
class PrinterInterface;

class FormPrt : public QDialog {
  Q_OBJECT

 public:
  // settingsPath: the settings file (see PrintSettingsPath).
  FormPrt(MainWindow& window, std::unique_ptr<PrinterInterface> printer, QString settingsPath);
  ~FormPrt() override;

  // Opening: fills the lists, loads the settings, selects the printer, draws page 1.
  void Form_Load();

  // Controls, by their designed names.
  QLabel& LabelPrt(int index);
  QComboBox& ComboPrt() { return *comboPrt_; }
  QComboBox& ComboPaperSize() { return *comboPaperSize_; }
  QComboBox& ComboOrientation() { return *comboOrientation_; }
  QLineEdit& TextPrt() { return *textPrt_; }
  QPushButton& CommandC(int index);
  QPushButton& CommandPrt(int index);
  QPushButton& Command2() { return *command2_; }
  QLineEdit& TextYohaku(int index);
  QCheckBox& CheckKOp() { return *checkKOp_; }
  QLabel& LabelP() { return *labelP_; }
  QFrame& PictureOpt() { return *pictureOpt_; }
  QCheckBox& CheckTitle() { return *checkTitle_; }
  QCheckBox& CheckPageNo() { return *checkPageNo_; }
  QCheckBox& CheckFileName() { return *checkFileName_; }
  QCheckBox& CheckFit() { return *checkFit_; }
  QCheckBox& CheckSelection() { return *checkSelection_; }
  QFrame& PictureOp() { return *pictureOp_; }
  QFrame& PictureFrm() { return *pictureFrm_; }
  PreviewView& PictureView() { return *pictureView_; }
  QScrollBar& VScroll1() { return *vScroll1_; }
  PagePicture& Picture1() { return picture1_; }

  PrinterInterface& printer() { return *printer_; }
  const PageBreaks& breaks() const { return breaks_; }
  int marginTwips(int index) const;
  // The settings as the controls hold them now.
  PrintSettings currentSettings() const;
  // How long a job runs before its progress dialog shows.
  void setProgressDelay(int milliseconds) { progressDelayMs_ = milliseconds; }

  // Both print buttons' click: the print job.
  void CommandPrtClick();
  // Recomputes the pages for the current printer and settings; the selector goes to page 1.
  void PaginateSheet();
  // Draws the selector's page on the page picture (or, during a job, on the printer).
  void DrawPagePicture();
  void DrawPagePrinter();
  void ShowPreview();

  void done(int result) override;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void createControls();
  void wireControls();
  void ComboPrtClick();
  void CommandCClick(int index);
  void Command2Click();
  void TextYohakuChange(int index);
  void VScroll1Change();
  // Any settings change: new pages, page 1 drawn once and shown.
  void refresh();
  void showPage(int v);
  void updatePageLabel(int v);
  // The header and footer of page v, placed for a target whose printable area starts at left,
  // top (twips).
  PageMarks pageMarks(int v, double left, double top) const;
  // The copies box means nothing for the PDF entry.
  void enableCopies();
  std::optional<QString> askPdfFile();
  void SavePrintSettingsNow();
  QRect twipsRect(int left, int top, int width, int height) const;
  int toPx(double twips) const;
  double screenTwipsPerPixel() const;

  MainWindow& window_;
  std::unique_ptr<PrinterInterface> printer_;
  QString settingsPath_;
  PagePicture picture1_;
  PageBreaks breaks_;
  std::array<int, 4> marginTwips_{597, 597, 597, 597};
  bool loading_ = false;
  // Where the preview's frame starts: below the options row, which is as tall as its boxes.
  int frameTopPx_ = 0;
  bool jobRunning_ = false;
  bool saved_ = false;
  int progressDelayMs_ = 1000;

  std::array<QLabel*, 6> labelPrt_{};
  QComboBox* comboPrt_ = nullptr;
  QComboBox* comboPaperSize_ = nullptr;
  QComboBox* comboOrientation_ = nullptr;
  QLineEdit* textPrt_ = nullptr;
  std::array<QPushButton*, 2> commandC_{};
  std::array<QPushButton*, 2> commandPrt_{};
  QPushButton* command2_ = nullptr;
  std::array<QLineEdit*, 4> textYohaku_{};
  QCheckBox* checkKOp_ = nullptr;
  QLabel* labelP_ = nullptr;
  QFrame* pictureOpt_ = nullptr;
  QCheckBox* checkTitle_ = nullptr;
  QCheckBox* checkPageNo_ = nullptr;
  QCheckBox* checkFileName_ = nullptr;
  QCheckBox* checkFit_ = nullptr;
  QCheckBox* checkSelection_ = nullptr;
  QFrame* pictureOp_ = nullptr;
  QFrame* pictureFrm_ = nullptr;
  PreviewView* pictureView_ = nullptr;
  QScrollBar* vScroll1_ = nullptr;
};

}  // namespace tavlo
