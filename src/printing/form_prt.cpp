/*
 * Runs the print dialog: it places its controls at designed twip positions converted to screen
 * pixels, fills them from the stored settings, paginates the grid's used range or selection for
 * the chosen printer and paper, and draws pages both into the off-screen page picture for the
 * preview and onto the printer during a job. Every option change goes through refresh, which
 * repaginates and shows page 1; loading_ makes refresh return early while Form_Load fills the
 * controls, and one ComboPrtClick at its end does that work once. marginTwips_ is written by each
 * margin box's change handler and read by pagination and by both drawing paths. A job runs through
 * RunPrintJob under a window-modal progress dialog, jobRunning_ blocks a second start and any
 * close until it ends, and the settings are saved once when the dialog closes.
 */
#include "printing/form_prt.h"

#include "app/main_window.h"
#include "app/sheet_model.h"
#include "grid/grid_control.h"
#include "printcore/copies_spin.h"
#include "printcore/print_margins.h"
#include "printing/limited_line_edit.h"
#include "printing/page_drawing.h"
#include "printing/preview_view.h"
#include "printing/print_job.h"
#include "printing/printer_interface.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressDialog>
#include <QPushButton>
#include <QResizeEvent>
#include <QScreen>
#include <QScrollBar>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace tavlo {

namespace {

// The options row sits where the preview's frame started; the frame starts below it.
constexpr int kOptionsTop = 480;
constexpr int kOptionsHeight = 300;
// 480 + 300 + 60 = 840 twips; createControls keeps the 60-twip gap but measures it from the
// options row's real bottom.
constexpr int kFrameTop = kOptionsTop + kOptionsHeight + 60;
// The window's inner size at design: the designed outer size less border and caption.
constexpr int kInnerWidth = 9885 - 120;
// 9885 - 120 = 9765 by 6495 - 405 = 6090 twips.
constexpr int kInnerHeight = 6495 - 405;
// During a job the preview follows the printed page, but is redrawn no more often than this,
// so that a long job is not slowed down by the screen.
constexpr int kJobPreviewIntervalMs = 250;
// Bounds for narrowing the 64-bit usable lengths in PaginateSheet, so a negative or huge result is
// clamped instead of wrapping.
constexpr std::int64_t kInt32Min = std::numeric_limits<std::int32_t>::min();
constexpr std::int64_t kInt32Max = std::numeric_limits<std::int32_t>::max();

const QString& NoPrinterMessage() {
  static const QString text =
      QStringLiteral("プリンタが接続されていないか、プリンタドライバがインストールされていません");
  return text;
}

// 1440 twips per inch over the screen's logical dpi: 96 dpi gives 15 twips per pixel; with no
// primary screen 96 is used, and a dpi below 1 is raised to 1 so the division stays finite.
double ScreenTwipsPerPixel() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  const double dpi = screen ? screen->logicalDotsPerInchX() : 96.0;
  return 1440.0 / std::max(1.0, dpi);
}

}  // namespace

// picture1_ is built in the initialiser list with the screen scale before createControls runs,
// since every toPx call reads that scale back from it.
FormPrt::FormPrt(MainWindow& window, std::unique_ptr<PrinterInterface> printer,
                 QString settingsPath)
    : QDialog(&window),
      window_(window),
      printer_(std::move(printer)),
      settingsPath_(std::move(settingsPath)),
      picture1_(ScreenTwipsPerPixel()) {
  setObjectName(QStringLiteral("FormPrt"));
  setWindowTitle(QStringLiteral("印刷"));
  setWindowIcon(window.windowIcon());
  setSizeGripEnabled(true);
  createControls();
  wireControls();
  // Never narrower than the options row, so that no check box is cut.
  setMinimumWidth(pictureOpt_->width());
  // The designed inner size, widened to the options row if its check boxes came out wider with the
  // fonts at hand.
  resize(std::max(toPx(kInnerWidth), pictureOpt_->width()), toPx(kInnerHeight));
}

FormPrt::~FormPrt() = default;

// Every twip-to-pixel conversion reads this one value back from picture1_.
double FormPrt::screenTwipsPerPixel() const {
  return picture1_.twipsPerPixelX();
}

// Rounds to the nearest pixel: at 15 twips per pixel, 1080 twips give 72 px and 120 give 8.
int FormPrt::toPx(double twips) const {
  return static_cast<int>(std::nearbyint(twips / screenTwipsPerPixel()));
}

// Each of the four values is rounded on its own, so a right edge can land one pixel away from the
// rounded sum of left and width.
QRect FormPrt::twipsRect(int left, int top, int width, int height) const {
  return QRect(toPx(left), toPx(top), toPx(width), toPx(height));
}

void FormPrt::createControls() {
  // Sizes each label to its text and then moves its top-left corner to the designed point; only
  // that corner is fixed.
  const auto label = [this](QWidget* parent, const QString& text, int left, int top) {
    auto* made = new QLabel(text, parent);
    made->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    made->adjustSize();
    made->move(toPx(left), toPx(top));
    return made;
  };
  labelPrt_[0] = label(this, QStringLiteral("プリンタ名"), 120, 150);
  comboPrt_ = new QComboBox(this);
  comboPrt_->setObjectName(QStringLiteral("ComboPrt"));
  comboPrt_->setGeometry(twipsRect(1080, 120, 2775, 300));
  comboPaperSize_ = new QComboBox(this);
  comboPaperSize_->setObjectName(QStringLiteral("ComboPaperSize"));
  comboPaperSize_->setGeometry(twipsRect(3960, 120, 975, 300));
  comboOrientation_ = new QComboBox(this);
  comboOrientation_->setObjectName(QStringLiteral("ComboOrientation"));
  comboOrientation_->setGeometry(twipsRect(5040, 120, 735, 300));
  labelPrt_[1] = label(this, QStringLiteral("印刷部数"), 6480, 150);
  textPrt_ = new LimitedLineEdit(3, this);
  textPrt_->setObjectName(QStringLiteral("TextPrt"));
  textPrt_->setGeometry(twipsRect(7320, 120, 615, 270));
  textPrt_->setText(QStringLiteral("1"));

  QFont spinFont(QStringLiteral("ＭＳ Ｐゴシック"));
  spinFont.setPointSizeF(6);
  const std::array<QString, 2> spinTexts{QStringLiteral("▲"), QStringLiteral("▼")};
  for (int i = 0; i < 2; ++i) {
    auto* button = new QPushButton(spinTexts[static_cast<std::size_t>(i)], this);
    button->setObjectName(QStringLiteral("CommandC%1").arg(i));
    button->setFont(spinFont);
    button->setAutoDefault(false);
    button->setFocusPolicy(Qt::NoFocus);
    // NoFocus keeps the caret in the copies box while the buttons are clicked, and autoDefault off
    // keeps Enter for the start button.
    button->setGeometry(twipsRect(7920, i == 0 ? 120 : 240, 495, 135));
    commandC_[static_cast<std::size_t>(i)] = button;
  }
  commandPrt_[0] = new QPushButton(QStringLiteral("印刷開始"), this);
  commandPrt_[0]->setObjectName(QStringLiteral("CommandPrt0"));
  commandPrt_[0]->setGeometry(twipsRect(8520, 120, 1215, 300));
  // Enter in any box starts printing.
  commandPrt_[0]->setDefault(true);
  commandPrt_[1] = new QPushButton(QStringLiteral("キャンセル"), this);
  commandPrt_[1]->setObjectName(QStringLiteral("CommandPrt1"));
  commandPrt_[1]->setGeometry(twipsRect(8520, 600, 1215, 375));
  commandPrt_[1]->setAutoDefault(false);
  commandPrt_[1]->hide();
  command2_ = new QPushButton(QStringLiteral("プロパティ"), this);
  command2_->setObjectName(QStringLiteral("Command2"));
  command2_->setGeometry(twipsRect(8520, 1080, 1095, 300));
  command2_->setAutoDefault(false);
  command2_->hide();

  pictureFrm_ = new QFrame(this);
  pictureFrm_->setObjectName(QStringLiteral("PictureFrm"));
  pictureFrm_->setFrameShape(QFrame::StyledPanel);
  pictureFrm_->setFrameShadow(QFrame::Sunken);
  pictureFrm_->setAutoFillBackground(true);
  // The frame takes the palette's Dark colour as its background so the white page picture stands
  // out from it.
  QPalette workspace = pictureFrm_->palette();
  workspace.setColor(QPalette::Window, workspace.color(QPalette::Dark));
  pictureFrm_->setPalette(workspace);
  pictureFrm_->setGeometry(twipsRect(0, kFrameTop, 4095, 1695));
  pictureView_ = new PreviewView(pictureFrm_);
  pictureView_->setObjectName(QStringLiteral("PictureView"));
  pictureView_->setGeometry(twipsRect(120, 120, 1575, 975));

  vScroll1_ = new QScrollBar(Qt::Vertical, this);
  vScroll1_->setObjectName(QStringLiteral("VScroll1"));
  vScroll1_->setGeometry(twipsRect(7800, 1440, 255, 4455));
  // One page until PaginateSheet sets the real page count.
  vScroll1_->setRange(1, 1);
  vScroll1_->setPageStep(5);
  vScroll1_->setSingleStep(1);

  pictureOp_ = new QFrame(this);
  pictureOp_->setObjectName(QStringLiteral("PictureOp"));
  pictureOp_->setGeometry(twipsRect(0, 6120, 8415, 300));
  labelPrt_[2] = label(pictureOp_, QStringLiteral("余白設定： 上"), 0, 0);
  labelPrt_[3] = label(pictureOp_, QStringLiteral("下"), 1800, 0);
  labelPrt_[4] = label(pictureOp_, QStringLiteral("左"), 2760, 0);
  labelPrt_[5] = label(pictureOp_, QStringLiteral("右"), 3720, 0);
  const std::array<int, 4> marginLefts{1200, 2160, 3120, 4080};
  for (int i = 0; i < 4; ++i) {
    auto* box = new LimitedLineEdit(2, pictureOp_);
    box->setObjectName(QStringLiteral("TextYohaku%1").arg(i));
    box->setGeometry(twipsRect(marginLefts[static_cast<std::size_t>(i)], 0, 495, 270));
    textYohaku_[static_cast<std::size_t>(i)] = box;
  }
  checkKOp_ = new QCheckBox(QStringLiteral("罫線も印刷"), pictureOp_);
  checkKOp_->setObjectName(QStringLiteral("CheckKOp"));
  checkKOp_->setGeometry(twipsRect(5040, 0, 1215, 255));
  checkKOp_->setChecked(true);
  labelP_ = new QLabel(pictureOp_);
  labelP_->setObjectName(QStringLiteral("LabelP"));
  labelP_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  labelP_->setGeometry(twipsRect(6240, 0, 2055, 255));

  pictureOpt_ = new QFrame(this);
  pictureOpt_->setObjectName(QStringLiteral("PictureOpt"));
  // Starts at the designed width; the lines below grow it if the check boxes need more.
  pictureOpt_->setGeometry(twipsRect(0, kOptionsTop, kInnerWidth, kOptionsHeight));
  auto* options = new QHBoxLayout(pictureOpt_);
  options->setContentsMargins(toPx(120), 0, toPx(120), 0);
  options->setSpacing(toPx(240));
  const auto check = [&](const char* name, const QString& text) {
    auto* box = new QCheckBox(text, pictureOpt_);
    box->setObjectName(QLatin1String(name));
    options->addWidget(box);
    return box;
  };
  checkTitle_ = check("CheckTitle", QStringLiteral("固定した行・列を各ページに印刷(&T)"));
  checkPageNo_ = check("CheckPageNo", QStringLiteral("ページ番号"));
  checkFileName_ = check("CheckFileName", QStringLiteral("ファイル名"));
  checkFit_ = check("CheckFit", QStringLiteral("横1ページに収める"));
  checkSelection_ = check("CheckSelection", QStringLiteral("選択範囲のみ"));
  options->addStretch(1);
  // The row is as wide and as tall as its check boxes need with the fonts at hand; the
  // preview's frame starts below it.
  const QSize need = options->minimumSize();
  pictureOpt_->resize(std::max(pictureOpt_->width(), need.width()),
                      std::max(pictureOpt_->height(), need.height()));
  // The frame's top follows the options row's actual bottom plus the designed 60-twip gap, and
  // resizeEvent reuses frameTopPx_, so a taller row pushes the preview down instead of covering
  // it.
  frameTopPx_ =
      pictureOpt_->geometry().bottom() + 1 + toPx(kFrameTop - kOptionsTop - kOptionsHeight);
  pictureFrm_->move(0, frameTopPx_);

  // The labels sit in front of their boxes; the tab order follows the designed order.
  setTabOrder(comboPrt_, comboPaperSize_);
  setTabOrder(comboPaperSize_, comboOrientation_);
  setTabOrder(comboOrientation_, textPrt_);
  setTabOrder(textPrt_, commandPrt_[0]);
}

void FormPrt::wireControls() {
  // The printer combo goes through ComboPrtClick, which switches the printer before refreshing;
  // every other option refreshes directly.
  connect(comboPrt_, &QComboBox::currentIndexChanged, this, [this] { ComboPrtClick(); });
  connect(comboPaperSize_, &QComboBox::currentIndexChanged, this, [this] { refresh(); });
  connect(comboOrientation_, &QComboBox::currentIndexChanged, this, [this] { refresh(); });
  connect(checkKOp_, &QCheckBox::toggled, this, [this] { refresh(); });
  for (QCheckBox* box : {checkTitle_, checkPageNo_, checkFileName_, checkFit_, checkSelection_})
    connect(box, &QCheckBox::toggled, this, [this] { refresh(); });
  for (int i = 0; i < 4; ++i) {
    // Each margin box converts its text to twips first, so refresh paginates with the new margin.
    connect(textYohaku_[static_cast<std::size_t>(i)], &QLineEdit::textChanged, this,
            [this, i] { TextYohakuChange(i); });
  }
  for (int i = 0; i < 2; ++i) {
    connect(commandC_[static_cast<std::size_t>(i)], &QPushButton::clicked, this,
            [this, i] { CommandCClick(i); });
    connect(commandPrt_[static_cast<std::size_t>(i)], &QPushButton::clicked, this,
            [this] { CommandPrtClick(); });
  }
  connect(command2_, &QPushButton::clicked, this, [this] { Command2Click(); });
  // Moving the scroll bar only redraws; pagination stays as it is.
  connect(vScroll1_, &QScrollBar::valueChanged, this, [this] { VScroll1Change(); });
}

// at() makes an index outside the arrays throw std::out_of_range rather than read past them.
QLabel& FormPrt::LabelPrt(int index) {
  return *labelPrt_.at(static_cast<std::size_t>(index));
}
QPushButton& FormPrt::CommandC(int index) {
  return *commandC_.at(static_cast<std::size_t>(index));
}
QPushButton& FormPrt::CommandPrt(int index) {
  return *commandPrt_.at(static_cast<std::size_t>(index));
}
QLineEdit& FormPrt::TextYohaku(int index) {
  return *textYohaku_.at(static_cast<std::size_t>(index));
}
int FormPrt::marginTwips(int index) const {
  return marginTwips_.at(static_cast<std::size_t>(index));
}

// A snapshot of the controls for saving; margins are kept as the boxes' texts, and the copies box
// is not part of it.
PrintSettings FormPrt::currentSettings() const {
  PrintSettings settings;
  settings.printerName = comboPrt_->currentText();
  settings.paperIndex = comboPaperSize_->currentIndex();
  settings.orientationIndex = comboOrientation_->currentIndex();
  settings.gridLines = checkKOp_->isChecked();
  settings.pageNumbers = checkPageNo_->isChecked();
  settings.fileName = checkFileName_->isChecked();
  settings.titles = checkTitle_->isChecked();
  for (std::size_t i = 0; i < 4; ++i) settings.margins[i] = textYohaku_[i]->text();
  return settings;
}

void FormPrt::Form_Load() {
  // Every setting made while loading runs its handler, but the pages are computed and drawn
  // once, at the end, for all of them together.
  loading_ = true;
  // Adding items while loading_ is set lets the currentIndexChanged handlers run without
  // paginating.
  comboPaperSize_->addItems({QStringLiteral("A5"), QStringLiteral("A4"), QStringLiteral("A3"),
                             QStringLiteral("B5"), QStringLiteral("B4")});
  comboOrientation_->addItems({QStringLiteral("縦長"), QStringLiteral("横長")});
  comboOrientation_->setCurrentIndex(0);

  PrintSettings defaults;
  // With no file, or one without a readable printer line, the printer already current stays
  // chosen.
  defaults.printerName = printer_->deviceName();
  const PrintSettings settings = LoadPrintSettings(settingsPath_, defaults).value_or(defaults);
  comboPaperSize_->setCurrentIndex(settings.paperIndex);
  comboOrientation_->setCurrentIndex(settings.orientationIndex);
  checkKOp_->setChecked(settings.gridLines);
  checkPageNo_->setChecked(settings.pageNumbers);
  checkFileName_->setChecked(settings.fileName);
  checkTitle_->setChecked(settings.titles);
  // Titles repeat only what is frozen.
  const GridControl& grid = window_.MSFlexGrid1();
  // The same test PaginateSheet uses to set titleRow or titleCol to 1, so the box is enabled
  // exactly when it can change the pages.
  checkTitle_->setEnabled(grid.FixedRows() >= 2 || grid.FixedCols() >= 2);
  // Each setText that changes a box's text runs TextYohakuChange, which fills marginTwips_ even
  // though its refresh returns early while loading.
  for (std::size_t i = 0; i < 4; ++i) textYohaku_[i]->setText(settings.margins[i]);

  const QStringList installed = printer_->printerNames();
  const QString pdfEntry = QString::fromUtf16(kPdfPrinterName);
  // A stored name that is neither installed nor the PDF entry gives way to the current device's
  // name.
  QString stored = settings.printerName;
  // Letter case counts: a name that differs only in case is another printer.
  if (!installed.contains(stored, Qt::CaseSensitive) && stored != pdfEntry)
    stored = printer_->deviceName();
  comboPrt_->addItems(installed);
  // The PDF entry is always last, so count() - 1 below selects it.
  comboPrt_->addItem(pdfEntry);
  if (installed.isEmpty()) {
    // The PDF entry still works, so the window stays usable.
    window_.showMessage(NoPrinterMessage(), PromptIcon::Critical, PromptButtons::Ok,
                        PromptAnswer::None, windowTitle());
  }
  const int index = comboPrt_->findText(stored, Qt::MatchExactly | Qt::MatchCaseSensitive);
  // When even the device name is not listed, for example an empty one with no printers installed,
  // the PDF entry is chosen.
  comboPrt_->setCurrentIndex(index >= 0 ? index : comboPrt_->count() - 1);
  // Cleared before the call below, so that one ComboPrtClick switches the printer, sets the copies
  // controls and paginates and draws once for every setting made above.
  loading_ = false;
  ComboPrtClick();
}

void FormPrt::ComboPrtClick() {
  if (loading_) return;
  const QString chosen = comboPrt_->currentText();
  // The printer is switched only when the chosen name differs from the current one; an empty name
  // with no entry chosen leaves it as is.
  if (!chosen.isEmpty() && chosen != printer_->deviceName()) printer_->makeCurrent(chosen);
  enableCopies();
  refresh();
}

void FormPrt::enableCopies() {
  // PDF output disables the copies box and both spin buttons; CommandPrtClick also forces a single
  // copy for it.
  const bool pdf = printer_->deviceName() == QString::fromUtf16(kPdfPrinterName);
  textPrt_->setEnabled(!pdf);
  for (QPushButton* button : commandC_) button->setEnabled(!pdf);
}

void FormPrt::TextYohakuChange(int index) {
  marginTwips_[static_cast<std::size_t>(index)] =
      MarginTwips(textYohaku_[static_cast<std::size_t>(index)]->text());
  refresh();
}

void FormPrt::CommandCClick(int index) {
  // Index 0 is "▲": "5" goes to "6" up and to "3" down, and "2" down gives "1". The text is then
  // selected so typing replaces it.
  textPrt_->setText(SpinCopies(textPrt_->text(), index == 0));
  textPrt_->setFocus(Qt::OtherFocusReason);
  textPrt_->selectAll();
}

void FormPrt::Command2Click() {
  printer_->showProperties(this);
}

// Repaginates for the current controls and shows page 1; calls made while loading do nothing.
void FormPrt::refresh() {
  if (loading_) return;
  PaginateSheet();
  showPage(1);
}

void FormPrt::PaginateSheet() {
  // Each step on its own: a value the printer refuses leaves its previous one, and layout
  // goes on with what the printer then reports.
  if (const int paper = comboPaperSize_->currentIndex(); paper >= 0 && paper < kPaperEntryCount)
    printer_->setPaperSize(static_cast<PaperSize>(paper));
  // Only an index that names a combo entry is passed on; a value the printer refuses keeps its
  // previous one, and the metrics read next report what it took.
  if (const int orientation = comboOrientation_->currentIndex(); orientation >= 0)
    printer_->setOrientation(orientation == 1 ? PageOrientation::Landscape
                                              : PageOrientation::Portrait);
  GridControl& grid = window_.MSFlexGrid1();
  const PaperMetrics paper = printer_->metrics();
  // Paper scale width less both side margins and 100 twips: 11400 with margins of 597 gives 10106.
  // Computed in 64 bits and clamped below, so wide margins on small paper give a negative length
  // rather than an overflow.
  const std::int64_t usableWidth =
      std::int64_t{paper.scaleWidth} - marginTwips_[2] - marginTwips_[3] - 100;
  const std::int64_t usableHeight =
      std::int64_t{paper.scaleHeight} - marginTwips_[0] - marginTwips_[1] - 100;
  // The used range is capped at the grid's last index, Rows() - 1 and Cols() - 1.
  const int lastRow = std::min(LastUsedRow(window_), grid.Rows() - 1);
  const int lastCol = std::min(LastUsedCol(window_), grid.Cols() - 1);
  PrintArea area =
      checkSelection_->isChecked()
          ? SelectedArea(grid.Row(), grid.Col(), grid.RowSel(), grid.ColSel(), lastRow, lastCol)
          : UsedArea(lastRow, lastCol);
  // Row 1 and column 1 repeat as titles only when at least two rows or two columns are frozen.
  if (checkTitle_->isChecked()) {
    if (grid.FixedRows() >= 2) area.titleRow = 1;
    if (grid.FixedCols() >= 2) area.titleCol = 1;
  }
  area.fitToWidth = checkFit_->isChecked();
  breaks_ = PaginateArea(
      area, static_cast<std::int32_t>(std::clamp<std::int64_t>(usableWidth, kInt32Min, kInt32Max)),
      static_cast<std::int32_t>(std::clamp<std::int64_t>(usableHeight, kInt32Min, kInt32Max)),
      [&grid](int j) { return grid.ColWidth(j); }, [&grid](int i) { return grid.RowHeight(i); });
  // Printer and picture take the grid's font each time, so the two measure cell text alike.
  printer_->setFont(grid.FontName(), grid.FontSize());
  picture1_.setFont(grid.FontName(), grid.FontSize());
  picture1_.setPaperSize(paper.width, paper.height);
  // The selector moves to page 1 without drawing: the caller draws page 1 once.
  const QSignalBlocker quiet(vScroll1_);
  // pageCount() is at least 1, so the range never ends below its start.
  vScroll1_->setRange(1, breaks_.pageCount());
  vScroll1_->setValue(1);
}

// Shows e.g. "3 / 12 ページ" followed by full-width spaces.
void FormPrt::updatePageLabel(int v) {
  labelP_->setText(QString::number(v) + QStringLiteral(" / ") +
                   QString::number(breaks_.pageCount()) + QStringLiteral(" ページ　　　"));
}

void FormPrt::DrawPagePicture() {
  const PaperMetrics paper = printer_->metrics();
  const int v = vScroll1_->value();
  updatePageLabel(v);
  picture1_.Cls();
  // The printable area is taken as centred on the paper.
  PageFrame frame;
  // The picture is the whole sheet of paper, so half the unprintable border is added to the left
  // margin: paper width 12000 and scale width 11400 give 300 + 597 = 897 twips.
  frame.x0 = static_cast<float>((paper.width - paper.scaleWidth) / 2.0 + marginTwips_[2]);
  frame.y0 = static_cast<float>((paper.height - paper.scaleHeight) / 2.0 + marginTwips_[0]);
  frame.gridLines = checkKOp_->isChecked();
  DrawPage(picture1_, window_.MSFlexGrid1(), breaks_, v, frame);
  DrawPageMarks(picture1_, pageMarks(v, (paper.width - paper.scaleWidth) / 2.0,
                                     (paper.height - paper.scaleHeight) / 2.0));
}

void FormPrt::DrawPagePrinter() {
  const int v = vScroll1_->value();
  updatePageLabel(v);
  PageFrame frame;
  // Unlike the picture, no offset for the unprintable border is added here, and pageMarks below
  // gets 0 for both.
  frame.x0 = static_cast<float>(marginTwips_[2]);
  frame.y0 = static_cast<float>(marginTwips_[0]);
  // Only the printer frame sets insetTwips; the picture keeps its default.
  frame.insetTwips = 24;
  frame.gridLines = checkKOp_->isChecked();
  DrawPage(*printer_, window_.MSFlexGrid1(), breaks_, v, frame);
  DrawPageMarks(*printer_, pageMarks(v, 0, 0));
}

// Gathers what DrawPageMarks needs: the printable area's offset and size, the margins in twips,
// and the optional footer and header texts.
PageMarks FormPrt::pageMarks(int v, double left, double top) const {
  const PaperMetrics paper = printer_->metrics();
  PageMarks marks;
  marks.left = left;
  marks.top = top;
  marks.width = paper.scaleWidth;
  marks.height = paper.scaleHeight;
  marks.margins = marginTwips_;
  // The footer uses the same "v / N" as the page label, without its trailing word.
  if (checkPageNo_->isChecked())
    marks.footer =
        QString::number(v) + QStringLiteral(" / ") + QString::number(breaks_.pageCount());
  // A sheet with no file path is headed by kUntitledName; otherwise the file name without its
  // folder.
  if (checkFileName_->isChecked()) {
    const QString path = window_.state().currentFilePath();
    marks.header = path.isEmpty() ? QString::fromUtf16(kUntitledName) : QFileInfo(path).fileName();
  }
  return marks;
}

void FormPrt::showPage(int v) {
  {
    // Blocked so VScroll1Change does not draw as well; the page is drawn once below.
    const QSignalBlocker quiet(vScroll1_);
    vScroll1_->setValue(v);
  }
  DrawPagePicture();
  ShowPreview();
}

void FormPrt::VScroll1Change() {
  // Value changes while the window is hidden are ignored.
  if (!isVisible()) return;
  DrawPagePicture();
  ShowPreview();
}

void FormPrt::ShowPreview() {
  const QRect inner = pictureFrm_->contentsRect();
  if (picture1_.Height() <= 0 || inner.height() <= 0) return;
  // The page fills 90% of the frame's inner height, and its width follows at the same scale: inner
  // height 400 and picture height 1000 give 0.36, so 360 px high.
  const double scale = inner.height() * 0.9 / picture1_.Height();
  const int height = static_cast<int>(std::nearbyint(picture1_.Height() * scale));
  const int width = static_cast<int>(std::nearbyint(picture1_.Width() * scale));
  // Never smaller than one pixel each way, even for a frame a few pixels high.
  pictureView_->resize(std::max(width, 1), std::max(height, 1));
  pictureView_->showPicture(picture1_.image());
  pictureView_->move(inner.left() + (inner.width() - width) / 2,
                     inner.top() + (inner.height() - height) / 2);
  pictureView_->show();
}

void FormPrt::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  const int width = event->size().width();
  const int height = event->size().height();
  const int frameTop = frameTopPx_;
  // Stretches the options row, pins the scroll bar at the right edge from frameTopPx_ and the
  // bottom bar to the bottom edge, and lets the preview's frame fill what lies between.
  pictureOpt_->resize(width, pictureOpt_->height());
  vScroll1_->move(width - vScroll1_->width(), frameTop);
  pictureOp_->setGeometry(0, height - pictureOp_->height(), width, pictureOp_->height());
  // Keeps the page label at the bar's right end as the window's width changes.
  labelP_->move(pictureOp_->contentsRect().width() - labelP_->width(), labelP_->y());
  pictureFrm_->resize(std::max(width - vScroll1_->width(), 0),
                      std::max(height - frameTop - pictureOp_->height(), 0));
  // The scroll bar is 2 px shorter than the frame.
  vScroll1_->resize(vScroll1_->width(), std::max(pictureFrm_->height() - 2, 0));
  ShowPreview();
}

std::optional<QString> FormPrt::askPdfFile() {
  const QString source = window_.state().currentFilePath();
  const QFileInfo sheet(source);
  // Starts in the sheet's folder under its base name, or on the desktop under kUntitledName when
  // the sheet has no path yet.
  const QString folder = source.isEmpty() ? DesktopFolder() : sheet.absolutePath();
  const QString name =
      source.isEmpty() ? QString::fromUtf16(kUntitledName) : sheet.completeBaseName();
  FileDialogRequest request;
  request.mode = FileDialogRequest::Mode::Save;
  request.title = QString::fromUtf16(kPdfPrinterName);
  request.filter = QStringLiteral("PDFファイル (*.pdf)");
  request.startPath = QDir(folder).filePath(name + QStringLiteral(".pdf"));
  std::optional<QString> chosen = window_.prompter().chooseFile(request);
  // A cancelled dialog, an empty answer or a path with no file name part prints nothing.
  if (!chosen || chosen->isEmpty() || QFileInfo(*chosen).fileName().isEmpty()) return std::nullopt;
  // "Report.PDF" is kept as it is, and "Report" becomes "Report.pdf"; the overwrite check below
  // asks about the name actually written.
  if (!chosen->endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive))
    *chosen += QStringLiteral(".pdf");
  // The question defaults to No, so anything but an explicit Yes keeps the existing file and
  // prints nothing.
  if (QFileInfo::exists(*chosen)) {
    const PromptAnswer answer = window_.showMessage(
        *chosen + QStringLiteral(" は既に存在します。") + QStringLiteral("\r\n") +
            QStringLiteral("上書きしますか?"),
        PromptIcon::Warning, PromptButtons::YesNo, PromptAnswer::No, windowTitle());
    if (answer != PromptAnswer::Yes) return std::nullopt;
  }
  return chosen;
}

void FormPrt::CommandPrtClick() {
  // A second click while a job runs is ignored.
  if (jobRunning_) return;
  QString pdfFile;
  if (printer_->deviceName() == QString::fromUtf16(kPdfPrinterName)) {
    const std::optional<QString> file = askPdfFile();
    // No file chosen: back to the window, nothing printed.
    if (!file) return;
    // The absolute path is kept only for the final message; the printer gets the path as chosen.
    pdfFile = QFileInfo(*file).absoluteFilePath();
    printer_->setOutputFile(*file);
  }
  const bool pdf = printer_->deviceName() == QString::fromUtf16(kPdfPrinterName);
  // One file holds the document once, whatever the box says.
  printer_->setCopyCount(pdf ? 1 : CopyCount(textPrt_->text()));
  // Taken once, so the progress range and its labels match the pages the job is asked for.
  const int pageCount = breaks_.pageCount();
  jobRunning_ = true;
  QProgressDialog progress(this);
  progress.setWindowTitle(windowTitle());
  progress.setCancelButtonText(QStringLiteral("キャンセル"));
  progress.setRange(0, pageCount);
  // Window-modal below: the dialog blocks this window but keeps the event loop alive, which lets
  // キャンセル be read between pages.
  progress.setMinimumDuration(progressDelayMs_);
  progress.setWindowModality(Qt::WindowModal);
  // Neither closes nor resets when the value reaches the page count, so wasCanceled still answers
  // during the hand-over to the queue.
  progress.setAutoClose(false);
  progress.setAutoReset(false);
  progress.setValue(0);
  QElapsedTimer sincePreview;
  sincePreview.start();
  // A queue takes the whole job at the end; the dialog stays, and its キャンセル stays good.
  bool handingOver = false;
  // The check captures progress and handingOver by reference; it is removed right after
  // RunPrintJob, before both go out of scope.
  printer_->setHandOverCheck([&] {
    if (!handingOver) {
      handingOver = true;
      progress.setLabelText(QStringLiteral("印刷キューに送っています..."));
    }
    return !progress.wasCanceled();
  });
  PrintJobResult result = RunPrintJob(
      *printer_, window_.windowTitle(), pageCount,
      [&](int v) {
        // The preview and the page label follow the page being printed.
        {
          const QSignalBlocker quiet(vScroll1_);
          vScroll1_->setValue(v);
        }
        // Page 1 is always drawn to the preview, and later pages at most once per
        // kJobPreviewIntervalMs.
        if (isVisible() && (v == 1 || sincePreview.elapsed() >= kJobPreviewIntervalMs)) {
          DrawPagePicture();
          ShowPreview();
          sincePreview.restart();
        }
        // Drawn after the preview so the page label ends on the page being printed.
        DrawPagePrinter();
      },
      [&](int v) {
        // Returning false once キャンセル is pressed tells the job to stop.
        progress.setLabelText(QString::number(v) + QStringLiteral(" / ") +
                              QString::number(pageCount) + QStringLiteral(" ページ"));
        progress.setValue(v);
        return !progress.wasCanceled();
      });
  printer_->setHandOverCheck({});
  // A failure that follows a cancel pressed during the hand-over counts as a cancellation, not as
  // an error.
  if (result == PrintJobResult::Failed && handingOver && progress.wasCanceled())
    result = PrintJobResult::Cancelled;
  progress.close();
  jobRunning_ = false;
  // Only a refused start leaves the window open; every other result ends in accept.
  if (result == PrintJobResult::Refused) {
    // Another printer can still be chosen: the window stays open.
    window_.showMessage(comboPrt_->currentText() + QStringLiteral(" で印刷を開始できませんでした"),
                        PromptIcon::Critical, PromptButtons::Ok, PromptAnswer::None, windowTitle());
    return;
  }
  // Failed and cancelled jobs are reported, and a finished PDF reports its saved path; a finished
  // printer job closes silently.
  if (result == PrintJobResult::Failed) {
    window_.showMessage(comboPrt_->currentText() + QStringLiteral(" での印刷に失敗しました"),
                        PromptIcon::Critical, PromptButtons::Ok, PromptAnswer::None, windowTitle());
  } else if (result == PrintJobResult::Cancelled) {
    window_.showMessage(
        pdf ? QStringLiteral("印刷を中止しました。PDFファイルは保存されていません。")
            : QStringLiteral("印刷を中止しました。") + comboPrt_->currentText() +
                  QStringLiteral(" には何も送られていません。"),
        PromptIcon::Information, PromptButtons::Ok, PromptAnswer::None, windowTitle());
  } else if (pdf) {
    window_.showMessage(QStringLiteral("PDFファイルを保存しました。") + QStringLiteral("\r\n") +
                            QDir::toNativeSeparators(pdfFile),
                        PromptIcon::Information, PromptButtons::Ok, PromptAnswer::None,
                        windowTitle());
  }
  // Goes through done, which saves the settings.
  accept();
}

// A failed save is reported to the user, and closing goes on regardless.
void FormPrt::SavePrintSettingsNow() {
  const OwnFileResult result = SavePrintSettings(settingsPath_, currentSettings());
  if (!result.ok()) {
    window_.showMessage(FailureMessage(result.failureCode, result.path, result.reason(),
                                       QStringLiteral("印刷設定を保存できません")),
                        PromptIcon::Critical);
  }
}

// Every close route, Esc and the close box as well as accept, ends here, so a running job blocks
// them all.
void FormPrt::done(int result) {
  // A job in progress ends first; its own end closes the window.
  if (jobRunning_) return;
  // saved_ makes a second done call skip saving again.
  if (!saved_) {
    saved_ = true;
    SavePrintSettingsNow();
  }
  QDialog::done(result);
}

}  // namespace tavlo
