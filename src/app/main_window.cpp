/*
 * Builds the main window entirely in code: each control is placed at a designed rectangle given in
 * twips and converted to pixels with the screen's logical DPI, and each menu is a fixed array of
 * actions reached by index through bounds-checked getters. The constructor makes the controls
 * first and the menus second, then sizes and centres the window. After that, a resize of the
 * client area relays the controls out and the caption is refreshed whenever the event loop is
 * about to wait. Dropped local files are passed on through filesDropped, and a close first asks
 * the optional close handler.
 */
#include "app/main_window.h"

#include "app/cell_line_edit.h"
#include "app/clickable_label.h"
#include "app/silent_label.h"
#include "core/file_format_names.h"
#include "grid/grid_control.h"

#include <QAbstractEventDispatcher>
#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QMenuBar>
#include <QMimeData>
#include <QPainter>
#include <QResizeEvent>
#include <QScreen>
#include <QUrl>
#include <QVBoxLayout>

#include <cmath>

namespace tavlo {

namespace {

// The font family for the window and, at a larger size, for the address box.
const QString kGothic = QStringLiteral("ＭＳ ゴシック");

// Designed places in twips: left, top, width, height.
struct Place {
  int left, top, width, height;
};
constexpr Place kLabel1{30, 30, 1455, 345};
constexpr Place kText1{1440, 30, 3975, 345};
constexpr Place kComboFontName{5520, 30, 2175, 345};
constexpr Place kComboFontSize{7800, 30, 735, 345};
constexpr Place kGrid{0, 1440, 4995, 3255};
constexpr Place kPictureSum{6000, 2640, 495, 495};
constexpr Place kPictureRenBan{6120, 1920, 465, 465};
constexpr Place kLabelSend{0, 0, 975, 255};
// The window's first size in twips; at 96 dpi toPx makes it 592 by 346 pixels.
constexpr int kRestoredWidth = 8880;
constexpr int kRestoredHeight = 5190;
// The smallest outer size, in twips, at which layoutControls still moves anything; at 96 dpi that
// is a 600 by 400 pixel frame.
constexpr int kMinLayoutWidth = 9000;
constexpr int kMinLayoutHeight = 6000;

}  // namespace

namespace {

// The program's icon, drawn rather than loaded so that no image plugin is needed: a small
// sheet with its current cell framed, on the window's green.
QIcon makeAppIcon() {
  QIcon icon;
  // One pixmap per size, all added to the same icon, so the platform can take the closest one.
  for (int size : {16, 32, 48, 64}) {
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // Maps the 64-unit design square onto this size: 0.25 for 16 pixels, 1 for 64.
    const double unit = size / 64.0;
    painter.setPen(QPen(QColor(0x2E, 0x7D, 0x32), 3 * unit));
    painter.setBrush(QColor(192, 255, 192));
    painter.drawRoundedRect(QRectF(4 * unit, 4 * unit, 56 * unit, 56 * unit), 8 * unit, 8 * unit);
    // From here on, coordinates are in the 64-unit design grid and pen widths scale with it, so
    // the sheet's lines are 2 units wide at every size.
    painter.scale(unit, unit);
    painter.setPen(QPen(QColor(0x5F, 0x63, 0x68), 2));
    painter.setBrush(Qt::white);
    // The sheet: a 40 by 36 rectangle that two lines across and two down split into three rows and
    // three columns.
    painter.drawRect(QRectF(12, 14, 40, 36));
    painter.drawLine(QPointF(12, 26), QPointF(52, 26));
    painter.drawLine(QPointF(12, 38), QPointF(52, 38));
    painter.drawLine(QPointF(25, 14), QPointF(25, 50));
    painter.drawLine(QPointF(38, 14), QPointF(38, 50));
    // The current-cell frame, in blue over the middle cell, which spans columns 25 to 38 and rows
    // 26 to 38.
    painter.setPen(QPen(QColor(0x1A, 0x73, 0xE8), 3));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(QRectF(25, 26, 13, 12));
    icon.addPixmap(pixmap);
  }
  return icon;
}

}  // namespace

MainWindow::MainWindow(QWidget* parent) : QMainWindow(parent) {
  setObjectName(QStringLiteral("Form1"));
  setWindowIcon(makeAppIcon());
  setWindowTitle(QStringLiteral("TavloEditor"));
  QFont windowFont(kGothic);
  windowFont.setPointSizeF(11.25);
  setFont(windowFont);
  // showMessage passes every request to this prompter, which is parented to the window.
  prompter_ = std::make_unique<WidgetPrompter>(this);
  createControls();
  createMenus();
  // Without an event dispatcher this connection is skipped, and the caption changes only when
  // refreshCaption is called some other way.
  if (auto* dispatcher = QAbstractEventDispatcher::instance())
    connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, &MainWindow::refreshCaption);
  // The restored size, centred on the screen.
  resize(toPx(kRestoredWidth), toPx(kRestoredHeight));
  // Moves the window so that its centre meets the centre of the primary screen's available area;
  // without a primary screen it stays where it was placed.
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    const QRect available = screen->availableGeometry();
    move(available.center() - rect().center());
  }
}

MainWindow::~MainWindow() {
  // Off the screen first, while the window is still whole: hiding takes the focus away from
  // the edit line or the grid, and their focus handlers read the window's state, which is
  // gone by the time the base destructors run.
  hide();
}

// Rounds to the nearest pixel at the horizontal logical DPI. At 96 dpi one pixel is 15 twips, so
// 1455 twips give 97 pixels. A DPI of zero counts as 1, so the division stays defined.
int MainWindow::toPx(int twips) const {
  const double perPixel = 1440.0 / std::max(1, logicalDpiX());
  return static_cast<int>(std::lround(twips / perPixel));
}

// Inverts toPx with the same DPI and rounding. A value can come back changed: at 120 dpi, 345
// twips become 29 pixels and then 348 twips.
int MainWindow::toTwips(int px) const {
  const double perPixel = 1440.0 / std::max(1, logicalDpiX());
  return static_cast<int>(std::lround(px * perPixel));
}

// All four values use the horizontal DPI, so tops and heights follow the same scale as lefts and
// widths.
QRect MainWindow::twipsRect(int left, int top, int width, int height) const {
  return QRect(toPx(left), toPx(top), toPx(width), toPx(height));
}

void MainWindow::createControls() {
  // The client area; the event filter installed on it below makes each of its resizes call
  // layoutControls.
  central_ = new QWidget(this);
  central_->setObjectName(QStringLiteral("Form1Client"));
  central_->setAutoFillBackground(true);
  QPalette background = central_->palette();
  background.setColor(QPalette::Window, QColor(192, 255, 192));
  central_->setPalette(background);
  setCentralWidget(central_);
  central_->installEventFilter(this);

  auto place = [this](QWidget* widget, const Place& p) {
    widget->setGeometry(twipsRect(p.left, p.top, p.width, p.height));
  };

  // The address box; its clicked signal is handled outside this window class.
  label1_ = new ClickableLabel(central_);
  label1_->setObjectName(QStringLiteral("Label1"));
  label1_->setAlignment(Qt::AlignCenter);
  label1_->setAutoFillBackground(true);
  QPalette white = label1_->palette();
  white.setColor(QPalette::Window, Qt::white);
  label1_->setPalette(white);
  label1_->setFrameShape(QFrame::Panel);
  label1_->setFrameShadow(QFrame::Sunken);
  QFont addressFont(kGothic);
  addressFont.setPointSizeF(15.75);
  label1_->setFont(addressFont);
  label1_->setCursor(Qt::PointingHandCursor);
  label1_->setToolTip(QStringLiteral("クリックで現在のセルを中央に表示"));
  place(label1_, kLabel1);
  // The box's text, the address, stays its name; what it is for is its description.
  label1_->setAccessibleDescription(QStringLiteral("現在のセルの番地"));

  text1_ = new CellLineEdit(central_);
  text1_->setObjectName(QStringLiteral("Text1"));
  place(text1_, kText1);
  text1_->setAccessibleName(QStringLiteral("セルの内容"));

  comboFontName_ = new QComboBox(central_);
  comboFontName_->setObjectName(QStringLiteral("ComboFontName"));
  // With ClickFocus the font boxes get the focus by mouse only, never by Tab.
  comboFontName_->setFocusPolicy(Qt::ClickFocus);
  place(comboFontName_, kComboFontName);
  // On Linux a combo box is read out by its current text; the description says what it is.
  comboFontName_->setAccessibleName(QStringLiteral("フォント"));
  comboFontName_->setAccessibleDescription(QStringLiteral("フォント"));

  comboFontSize_ = new QComboBox(central_);
  comboFontSize_->setObjectName(QStringLiteral("ComboFontSize"));
  comboFontSize_->setFocusPolicy(Qt::ClickFocus);
  place(comboFontSize_, kComboFontSize);
  comboFontSize_->setAccessibleName(QStringLiteral("フォントサイズ"));
  comboFontSize_->setAccessibleDescription(QStringLiteral("フォントサイズ"));

  grid_ = new GridControl(central_);
  grid_->setObjectName(QStringLiteral("MSFlexGrid1"));
  place(grid_, kGrid);
  grid_->setAccessibleName(QStringLiteral("シート"));

  // Each badge is a dark frame holding one centred label in a layout with small margins, so the
  // label fills the frame; both badges start hidden.
  auto makeBadge = [this, &place](const QString& pictureName, const QString& labelName,
                                  const Place& p, QFrame*& picture, QLabel*& label) {
    picture = new QFrame(central_);
    picture->setObjectName(pictureName);
    picture->setAutoFillBackground(true);
    QPalette dark = picture->palette();
    dark.setColor(QPalette::Window, QColor(64, 64, 64));
    dark.setColor(QPalette::WindowText, QColor(255, 255, 192));
    picture->setPalette(dark);
    label = new QLabel(picture);
    label->setObjectName(labelName);
    // The label needs the same palette so that its text is drawn in the light yellow set as
    // WindowText.
    label->setPalette(dark);
    label->setAlignment(Qt::AlignCenter);
    label->setCursor(Qt::PointingHandCursor);
    auto* layout = new QVBoxLayout(picture);
    layout->setContentsMargins(6, 3, 6, 3);
    layout->addWidget(label);
    place(picture, p);
    picture->hide();
  };
  makeBadge(QStringLiteral("PictureSum"), QStringLiteral("LabelSum"), kPictureSum, pictureSum_,
            labelSum_);
  makeBadge(QStringLiteral("PictureRenBan"), QStringLiteral("LabelRenBan"), kPictureRenBan,
            pictureRenBan_, labelRenBan_);

  // It carries messages between instances and is never shown.
  labelSend_ = new SilentLabel(QStringLiteral("SEND"), central_);
  labelSend_->setObjectName(QStringLiteral("LabelSEND"));
  place(labelSend_, kLabelSend);
  labelSend_->hide();

  // Tab from the edit line goes to the grid.
  setTabOrder(text1_, grid_);
  // A file dropped anywhere on the window opens; the grid takes its own drops.
  setAcceptDrops(true);
}

void MainWindow::createMenus() {
  // Makes one action owned by the window, names it and adds it to the menu; a caption of "-"
  // becomes a separator without text.
  auto addItem = [this](QMenu* menu, const QString& name, const QString& caption,
                        const QKeySequence& shortcut = {}) {
    auto* action = new QAction(caption, this);
    action->setObjectName(name);
    // A separator draws its text in some styles; the designed "-" only marks it.
    if (caption == u"-") {
      action->setSeparator(true);
      action->setText(QString());
    }
    if (!shortcut.isEmpty()) {
      action->setShortcut(shortcut);
      // WindowShortcut lets the shortcut fire from any widget in this window, not only while the
      // menu is open.
      action->setShortcutContext(Qt::WindowShortcut);
    }
    menu->addAction(action);
    return action;
  };
  // Object names take the form array(index); for example, mFile(3) is the first save item.
  auto indexed = [](const char* array, int index) {
    return QStringLiteral("%1(%2)").arg(QLatin1String(array)).arg(index);
  };

  // This menu is parented to the window but is not added to the menu bar here; its items are
  // numbered 0 to 7, separators included.
  menuTools_ = new QMenu(QStringLiteral("ツール"), this);
  menuTools_->setObjectName(QStringLiteral("menuTools"));
  const QStringList tools = {QStringLiteral("切り取り(&T)"),
                             QStringLiteral("コピー(&C)"),
                             QStringLiteral("貼り付け(&P)"),
                             QStringLiteral("-"),
                             QStringLiteral("挿入(&I)"),
                             QStringLiteral("削除(&D)"),
                             QStringLiteral("-"),
                             QStringLiteral("幅高さ")};
  for (int i = 0; i < tools.size(); ++i)
    mTools_[static_cast<std::size_t>(i)] = addItem(menuTools_, indexed("mTools", i), tools[i]);

  QMenu* file = menuBar()->addMenu(QStringLiteral("ファイル(&F)"));
  file->setObjectName(QStringLiteral("menuFile"));
  menuFile_ = file;
  // The shortcuts every desktop program has for these.
  const std::array<std::pair<QString, QKeySequence>, 9> files = {{
      {QStringLiteral("新規作成(&N)"), QKeySequence(Qt::CTRL | Qt::Key_N)},
      {QStringLiteral("開く(&O)"), QKeySequence(Qt::CTRL | Qt::Key_O)},
      {QStringLiteral("-"), {}},
      {QStringLiteral("上書き保存(&S)"), QKeySequence(Qt::CTRL | Qt::Key_S)},
      {QStringLiteral("名前を付けて保存(&A)"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S)},
      {QStringLiteral("-"), {}},
      {QStringLiteral("印刷(&P)"), QKeySequence(Qt::CTRL | Qt::Key_P)},
      {QStringLiteral("-"), {}},
      {QStringLiteral("終了(&X)"), {}},
  }};
  for (std::size_t i = 0; i < files.size(); ++i)
    mFile_[i] =
        addItem(file, indexed("mFile", static_cast<int>(i)), files[i].first, files[i].second);
  // Inserted before mFile(2), the first separator, so it sits just after Open. Because it is kept
  // outside mFile_, the indices of the other File items do not shift.
  mReopen_ = new QAction(QStringLiteral("文字コードを指定して開き直す(&E)..."), this);
  mReopen_->setObjectName(QStringLiteral("mReopen"));
  file->insertAction(mFile_[2], mReopen_);

  // Where the file's format is shown: beside the menus, where nothing else moves it.
  labelFormat_ = new QLabel(menuBar());
  labelFormat_->setObjectName(QStringLiteral("LabelFormat"));
  labelFormat_->setContentsMargins(8, 0, 8, 0);
  labelFormat_->setToolTip(QStringLiteral("文字コード｜区切り文字｜改行"));
  menuBar()->setCornerWidget(labelFormat_, Qt::TopRightCorner);
  // Filled at once from the window's state as it is before any document.
  showFileFormat();

  QMenu* edit = menuBar()->addMenu(QStringLiteral("編集(&E)"));
  edit->setObjectName(QStringLiteral("menuEdit"));
  const std::array<std::pair<QString, QKeySequence>, 11> edits = {{
      {QStringLiteral("元に戻す(&U)"), QKeySequence(Qt::CTRL | Qt::Key_Z)},
      {QStringLiteral("-"), {}},
      {QStringLiteral("切り取り(&T)"), QKeySequence(Qt::CTRL | Qt::Key_X)},
      {QStringLiteral("コピー(&C)"), QKeySequence(Qt::CTRL | Qt::Key_C)},
      {QStringLiteral("貼り付け(&P)"), QKeySequence(Qt::CTRL | Qt::Key_V)},
      {QStringLiteral("削除(&D)"), QKeySequence(Qt::Key_Delete)},
      {QStringLiteral("-"), {}},
      {QStringLiteral("検索(&F)"), QKeySequence(Qt::CTRL | Qt::Key_F)},
      {QStringLiteral("置換(&E)"), QKeySequence(Qt::CTRL | Qt::Key_H)},
      {QStringLiteral("-"), {}},
      {QStringLiteral("全選択(&A)"), QKeySequence(Qt::CTRL | Qt::Key_A)},
  }};
  for (std::size_t i = 0; i < edits.size(); ++i)
    mEdit_[i] =
        addItem(edit, indexed("mEdit", static_cast<int>(i)), edits[i].first, edits[i].second);

  QMenu* sheet = menuBar()->addMenu(QStringLiteral("シート(&S)"));
  sheet->setObjectName(QStringLiteral("menuWindow"));
  // Every item has an access key; the frequent ones a shortcut that the edit line does not
  // take for itself (it owns Ctrl with letters for its own editing).
  const std::array<std::pair<QString, QKeySequence>, 3> colRow = {{
      {QStringLiteral("行の高さ(&H)"), {}},
      {QStringLiteral("列の幅(&W)"), {}},
      {QStringLiteral("-"), {}},
  }};
  for (std::size_t i = 0; i < colRow.size(); ++i)
    mColRow_[i] =
        addItem(sheet, indexed("mColRow", static_cast<int>(i)), colRow[i].first, colRow[i].second);
  // Each sheet item carries its own index because the indices are not contiguous: 7 and 8 get no
  // item, and 17 and 18 are added after the loop.
  struct SheetItem {
    int index;
    QString caption;
    QKeySequence shortcut;
  };
  // 19 - 4 = 15 entries, for the indices 0 to 16 without 7 and 8.
  const std::array<SheetItem, 19 - 4> windows = {{
      {0, QStringLiteral("行の挿入(&I)"), QKeySequence(Qt::CTRL | Qt::Key_Plus)},
      {1, QStringLiteral("行の削除(&D)"), QKeySequence(Qt::CTRL | Qt::Key_Minus)},
      {2, QStringLiteral("列の挿入(&C)"), QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_Plus)},
      {3, QStringLiteral("列の削除(&E)"), QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_Minus)},
      {4, QStringLiteral("列・行数設定(&Z)"), {}},
      {5, QStringLiteral("-"), {}},
      {6, QStringLiteral("並べ替え(&S)"), QKeySequence(Qt::CTRL | Qt::Key_R)},
      {9, QStringLiteral("-"), {}},
      {10, QStringLiteral("1行目を固定化(&1)"), {}},
      {11, QStringLiteral("A列目を固定化(&A)"), {}},
      {12, QStringLiteral("-"), {}},
      {13, QStringLiteral("xls,xlsxからインポート(&X)"), {}},
      {14, QStringLiteral("-"), {}},
      {15, QStringLiteral("テンプレート読込(&O)"), {}},
      {16, QStringLiteral("テンプレート登録(&R)"), {}},
  }};
  for (const SheetItem& item : windows)
    mWindow_[static_cast<std::size_t>(item.index)] =
        addItem(sheet, indexed(item.index >= 15 ? "mTemp" : "mWindow", item.index), item.caption,
                item.shortcut);
  mWindow_[17] = addItem(sheet, indexed("mTemp", 17), QStringLiteral("テンプレート削除(&K)"));
  mWindow_[18] = addItem(sheet, indexed("mTemp", 18), QStringLiteral("テンプレート起動設定(&U)"));
  // Only these two sheet items are checkable; whoever handles them sets and reads the check.
  mWindow_[10]->setCheckable(true);
  mWindow_[11]->setCheckable(true);

  QMenu* help = menuBar()->addMenu(QStringLiteral("ヘルプ(&H)"));
  help->setObjectName(QStringLiteral("menuHelp"));
  mhelp_[0] =
      addItem(help, indexed("mhelp", 0), QStringLiteral("説明書(&H)"), QKeySequence(Qt::Key_F1));
  mhelp_[1] = addItem(help, indexed("mhelp", 1), QStringLiteral("morvi soft♪ホームページ(&W)"));
  mhelp_[2] = addItem(help, indexed("mhelp", 2), QStringLiteral("バージョン(&A)"));
}

namespace {

// The bounds check shared by the six menu getters: a negative index, or one at or past the array's
// size, gives nullptr instead of reading outside the array.
template <std::size_t N>
QAction* pick(const std::array<QAction*, N>& items, int index) {
  if (index < 0 || static_cast<std::size_t>(index) >= N) return nullptr;
  return items[static_cast<std::size_t>(index)];
}

}  // namespace

QAction* MainWindow::mFile(int index) const {
  return pick(mFile_, index);
}
QAction* MainWindow::mEdit(int index) const {
  return pick(mEdit_, index);
}
QAction* MainWindow::mColRow(int index) const {
  return pick(mColRow_, index);
}
QAction* MainWindow::mWindow(int index) const {
  return pick(mWindow_, index);
}
QAction* MainWindow::mhelp(int index) const {
  return pick(mhelp_, index);
}
QAction* MainWindow::mTools(int index) const {
  return pick(mTools_, index);
}

// An empty title falls back to the application title in the window's state; the prompter shows the
// message and returns the chosen answer.
PromptAnswer MainWindow::showMessage(const QString& text, PromptIcon icon, PromptButtons buttons,
                                     PromptAnswer defaultButton, const QString& title) {
  MessageRequest request;
  request.text = text;
  request.title = title.isEmpty() ? state_.applicationTitle : title;
  request.icon = icon;
  request.buttons = buttons;
  request.defaultButton = defaultButton;
  return prompter_->message(request);
}

// Called on every aboutToBlock, so very often. The cached caption and mark skip setWindowTitle
// when nothing has changed. With aFlag 1 and a caption of a.csv, the title becomes the application
// title, then " - *a.csv".
void MainWindow::refreshCaption() {
  // Before the first document the caption is the bare title.
  const QString& name = state_.caption();
  const bool marked = state_.aFlag() == 1;
  if (name.isEmpty() || (name == shownCaption_ && marked == captionMarked_)) return;
  shownCaption_ = name;
  captionMarked_ = marked;
  setWindowTitle(state_.applicationTitle + QStringLiteral(" - ") +
                 (marked ? QStringLiteral("*") : QString()) + name);
}

// One text made by FileFormatText from the state's encoding, delimiter and line end.
void MainWindow::showFileFormat() {
  labelFormat_->setText(
      FileFormatText(state_.encoding(), state_.delimiter(), state_.fileStyle().lineEnd));
  // The menu bar sizes its corner widget only when its own layout changes: without this a
  // longer text (UTF-16 LE（BOM付き）…) would stay cut at the width of the one before.
  QResizeEvent relayout(menuBar()->size(), menuBar()->size());
  QCoreApplication::sendEvent(menuBar(), &relayout);
}

// Works in twips from the current sizes. With the designed sizes and a client area 9000 twips
// wide, the grid starts at 345 + 60 = 405 twips. The edit line starts at 30 + 1455 + 30 = 1515 and
// is 9000 - 1455 - 2175 - 735 - 150 = 4485 wide. The size box sits at 9000 - 735 - 30 = 8235, and
// the font box at 8235 - 2175 - 30 = 6030.
void MainWindow::layoutControls() {
  // Each step on its own: a window below the minimum size keeps the last layout.
  const QRect frame = frameGeometry();
  if (toTwips(frame.width()) < kMinLayoutWidth || toTwips(frame.height()) < kMinLayoutHeight)
    return;
  const int innerWidth = toTwips(central_->width());
  const int innerHeight = toTwips(central_->height());
  const int label1Height = toTwips(label1_->height());
  const int label1Width = toTwips(label1_->width());
  const int gridTop = label1Height + 60;
  // The grid takes the full client width and everything below the address box, after a 60-twip
  // gap.
  grid_->setGeometry(0, toPx(gridTop), central_->width(), toPx(innerHeight - gridTop));
  const int textLeft = toTwips(label1_->x()) + label1Width + 30;
  const int textWidth = innerWidth - label1Width - toTwips(comboFontName_->width()) -
                        toTwips(comboFontSize_->width()) - 150;
  // A negative width is clamped to zero; the edit line keeps its designed top and height.
  text1_->setGeometry(toPx(textLeft), text1_->y(), toPx(std::max(textWidth, 0)), text1_->height());
  const int sizeLeft = innerWidth - toTwips(comboFontSize_->width()) - 30;
  // Both font boxes keep their widths and tops, and are lined up from the right edge with 30 twips
  // between them.
  comboFontSize_->move(toPx(sizeLeft), comboFontSize_->y());
  const int nameLeft = sizeLeft - toTwips(comboFontName_->width()) - 30;
  comboFontName_->move(toPx(nameLeft), comboFontName_->y());
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
  // The client area gets its final size only after the window's own resize.
  if (watched == central_ && event->type() == QEvent::Resize) layoutControls();
  return QMainWindow::eventFilter(watched, event);
}

namespace {

// Only local files count; other addresses in the drag are left out, and a drag with no local file
// gives an empty list.
QStringList droppedFiles(const QMimeData* data) {
  QStringList files;
  if (!data || !data->hasUrls()) return files;
  for (const QUrl& url : data->urls())
    if (url.isLocalFile()) files << url.toLocalFile();
  return files;
}

}  // namespace

// Accepted only when at least one local file is carried; CellLineEdit ignores such drags, so they
// reach this handler.
void MainWindow::dragEnterEvent(QDragEnterEvent* event) {
  if (!droppedFiles(event->mimeData()).isEmpty()) event->acceptProposedAction();
}

void MainWindow::dragMoveEvent(QDragMoveEvent* event) {
  if (!droppedFiles(event->mimeData()).isEmpty()) event->acceptProposedAction();
}

// The paths go out in the drag's order; opening them is up to whatever is connected to
// filesDropped.
void MainWindow::dropEvent(QDropEvent* event) {
  const QStringList files = droppedFiles(event->mimeData());
  if (files.isEmpty()) return;
  event->acceptProposedAction();
  emit filesDropped(files);
}

// Without a close handler the close always goes ahead; a handler that returns false keeps the
// window open.
void MainWindow::closeEvent(QCloseEvent* event) {
  if (closeHandler_ && !closeHandler_()) {
    event->ignore();
    return;
  }
  event->accept();
}

}  // namespace tavlo
