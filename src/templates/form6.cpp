/*
 * Builds the modal template dialog and runs its one action. Every size is designed in twips and
 * turned into pixels by px, then grown by fitToText to fit the text on this machine. The hidden
 * Text1 holds the mode, and each change to it runs layoutForMode, which sets the button's caption,
 * the label and the caption bar, then lays the dialog out again. Command1Click takes the selected
 * row as the slot number and does the mode's work on the main window's document state and data
 * folder. It closes the dialog only when that work is finished.
 */
#include "templates/form6.h"

#include "app/command_entry.h"
#include "app/main_window.h"
#include "app/sheet_model.h"
#include "core/numbers.h"
#include "csv/csv_commands.h"
#include "templatefile/template_store.h"
#include "templates/template_files.h"

#include <QComboBox>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <algorithm>

namespace tavlo {

namespace {

// Designed sizes in twips, 1440 to the inch; fitToText uses them as minimums and only ever grows
// from them.
constexpr int kDialogWidth = 4680;
constexpr int kDialogHeight = 3090;
constexpr int kButtonTop = 2400;
constexpr int kButtonHeight = 495;
constexpr int kListTop = 360;
constexpr int kListHeight = 1860;
constexpr int kListWidth = 2775;
constexpr int kRightMargin = 225;  // from the action button to the dialog's right edge
constexpr int kWideButtonWidth = 2775;
constexpr int kNarrowButtonWidth = 1215;
// Room the window manager takes beside a caption (icon and close box).
constexpr int kCaptionFramePx = 120;

}  // namespace

Form6::Form6(MainWindow& window)
    : QDialog(&window, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                           Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      window_(window) {
  setObjectName(QStringLiteral("Form6"));
  setWindowTitle(QStringLiteral("テンプレート"));
  setModal(true);
  // The designed size for now; fitToText replaces it once the list is filled.
  setFixedSize(px(kDialogWidth), px(kDialogHeight));

  label1_ = new QLabel(this);
  label1_->setObjectName(QStringLiteral("Label1"));
  label1_->move(px(240), px(120));
  list1_ = new QListWidget(this);
  list1_->setObjectName(QStringLiteral("List1"));
  list1_->setGeometry(px(960), px(kListTop), px(kListWidth), px(kListHeight));
  // -1 matches none of the four modes, so setting any mode changes the text and fires the relayout
  // connected below.
  text1_ = new QLineEdit(QStringLiteral("-1"), this);
  text1_->setObjectName(QStringLiteral("Text1"));
  text1_->setGeometry(px(240), px(1920), px(375), px(270));
  text1_->setVisible(false);
  command1_ = new QPushButton(this);
  command1_->setObjectName(QStringLiteral("Command1"));
  command1_->setGeometry(px(1680), px(kButtonTop), px(2775), px(kButtonHeight));
  command1_->setDefault(true);
  command2_ = new QPushButton(QStringLiteral("キャンセル"), this);
  command2_->setObjectName(QStringLiteral("Command2"));
  command2_->setGeometry(px(120), px(kButtonTop), px(1215), px(kButtonHeight));

  connect(text1_, &QLineEdit::textChanged, this, &Form6::layoutForMode);
  // A double click on an entry runs the same action as the button.
  connect(list1_, &QListWidget::itemDoubleClicked, this, &Form6::Command1Click);
  connect(command1_, &QPushButton::clicked, this, &Form6::Command1Click);
  // QDialog's Esc and close box reject as well.
  connect(command2_, &QPushButton::clicked, this, &QDialog::reject);

  // The list first in the tab order, so that the keyboard can choose an entry at once.
  list1_->setFocus();
  // Load: the main window's icon, the list.
  setWindowIcon(window.windowIcon());
  // The list must be filled before fitToText, which measures its entries.
  FillTemplateList();
  fitToText();
  // Centres the dialog on the main window's screen, or on the primary screen when the window has
  // none.
  if (const QScreen* screen = window.screen() ? window.screen() : QGuiApplication::primaryScreen())
    move(screen->geometry().center() - QPoint(width() / 2, height() / 2));
}

// For example, 4680 twips at 96 dpi give 312 pixels.
int Form6::px(int twips) const {
  return qRound(twips * logicalDpiX() / 1440.0);
}

void Form6::FillTemplateList() {
  list1_->clear();
  list1_->addItems(TemplateListEntries(window_.state().dataFolder));
}

// Gives an empty text for a row outside the list, such as a start-up slot number above 9.
QString Form6::entry(int slot) const {
  const QListWidgetItem* item = list1_->item(slot);
  return item ? item->text() : QString();
}

// Text with no leading number, or a number that fits no int, gives -1, which is no mode.
int Form6::mode() const {
  return RoundHalfEvenToInt32(LeadingNumber(text1_->text()).value_or(-1)).value_or(-1);
}

void Form6::layoutForMode() {
  const int current = mode();
  if (current == kTemplateStartupMode) {
    command1_->setText(QStringLiteral("選択したテンプレートで起動する"));
    label1_->setText(QStringLiteral("現在設定：") + entry(window_.state().startTemplateNo));
  } else {
    // For any other value the button keeps the caption it had.
    if (current == kTemplateLoadMode) command1_->setText(QStringLiteral("読込"));
    if (current == kTemplateRegisterMode) command1_->setText(QStringLiteral("登録"));
    if (current == kTemplateDeleteMode) command1_->setText(QStringLiteral("削除"));
    label1_->setText(QStringLiteral("リストから選択してボタンをクリックして下さい"));
  }
  label1_->adjustSize();
  // The caption uses the button text just set, and fitToText then measures this caption, so these
  // steps must stay in this order.
  setWindowTitle(QStringLiteral("テンプレート [") + command1_->text() + u']');
  fitToText();
}

void Form6::fitToText() {
  // The whole list without scrolling: every slot is one line.
  const int frame = 2 * list1_->frameWidth();
  // Counts at least one row, so an empty list still gets the height of one line.
  const int rows = std::max(list1_->count(), 1);
  const int listHeight =
      std::max(px(kListHeight), list1_->sizeHintForRow(0) * rows + frame + list1_->spacing());
  const int listWidth = std::max(px(kListWidth), list1_->sizeHintForColumn(0) + frame + px(120));
  // The list's extra height moves the buttons down and makes the dialog taller by the same amount.
  const int extraHeight = listHeight - px(kListHeight);
  const int buttonHeight = std::max(px(kButtonHeight), command1_->sizeHint().height());
  const int buttonTop = px(kButtonTop) + extraHeight;
  // Only the start-up command gets the wide button, because its caption is long.
  const int designedButton =
      px(mode() == kTemplateStartupMode ? kWideButtonWidth : kNarrowButtonWidth);
  const int buttonWidth = std::max(designedButton, command1_->sizeHint().width());
  const int cancelWidth = std::max(px(kNarrowButtonWidth), command2_->sizeHint().width());

  int width = px(kDialogWidth);
  // The label's left gap is used again on the right.
  width = std::max(width, label1_->x() + label1_->width() + label1_->x());
  // Leaves 960 twips on each side of the list, so the list can be centred.
  width = std::max(width, listWidth + 2 * px(960));
  // Cancel at 120 twips, then a 240-twip gap, the action button and the right margin.
  width = std::max(width, px(120) + cancelWidth + px(240) + buttonWidth + px(kRightMargin));
  width = std::max(width, fontMetrics().horizontalAdvance(windowTitle()) + kCaptionFramePx);

  list1_->setGeometry((width - listWidth) / 2, px(kListTop), listWidth, listHeight);
  command2_->setGeometry(px(120), buttonTop, cancelWidth, buttonHeight);
  command1_->setGeometry(width - px(kRightMargin) - buttonWidth, buttonTop, buttonWidth,
                         buttonHeight);
  // For example, a button 7 px above its designed height and a list 20 px above its own make the
  // dialog 27 px taller.
  setFixedSize(width, px(kDialogHeight) + extraHeight + buttonHeight - px(kButtonHeight));
}

void Form6::say(const QString& text) {
  window_.showMessage(text, PromptIcon::None, PromptButtons::Ok, PromptAnswer::None, windowTitle());
}

// No is the default answer, so a careless Enter deletes or overwrites nothing.
bool Form6::askYesNo(const QString& text) {
  return window_.showMessage(text, PromptIcon::None, PromptButtons::YesNo, PromptAnswer::No,
                             windowTitle()) == PromptAnswer::Yes;
}

std::optional<QString> Form6::askName(int slot) {
  InputRequest request;
  request.prompt = QStringLiteral("No") + QString::number(slot) +
                   QStringLiteral(" のテンプレート名称を入力して下さい ");
  request.title = windowTitle();
  // Each entry starts with two digits and ") ", so cutting four characters leaves the name.
  request.defaultText = entry(slot).mid(4);  // the name, or "-----"
  const std::optional<QString> answer = window_.prompter().input(request);
  // "-----" marks an empty slot in the list, so it is refused as a name, as are a cancelled or
  // empty answer.
  if (!answer || answer->isEmpty() || *answer == QStringLiteral("-----")) {
    say(QStringLiteral("登録をキャンセルします"));
    return std::nullopt;
  }
  // Asks about overwriting only when the slot already holds a file.
  if (SlotHasFile(window_.state().dataFolder, slot) &&
      !askYesNo(QStringLiteral("すでに登録されています。上書き保存しますか?")))
    return std::nullopt;
  return answer;
}

void Form6::Command1Click() {
  const QListWidgetItem* selected = list1_->currentItem();
  // With no selected entry the button does nothing.
  if (!selected || !selected->isSelected()) return;
  // The list holds the slots in order, so the row is the slot number.
  const int slot = list1_->row(selected);
  DocumentState& state = window_.state();
  const QString& folder = state.dataFolder;
  // Set inside the command and read after RunCommand returns; every early return leaves the dialog
  // open.
  bool close = false;
  RunCommand(window_, [&] {
    switch (mode()) {
      case kTemplateLoadMode:
        if (slot == 0) {
          // The new sheet replaces the old one: unsaved changes are asked about first.
          if (aFlagCheck(window_) == PromptAnswer::Cancel) return;
          // The default sheet first goes back to the first font entry and the fifth size entry,
          // through their own click handlers.
          window_.ComboFontName().setCurrentIndex(0);
          ComboFontNameClick(window_);
          window_.ComboFontSize().setCurrentIndex(4);
          ComboFontSizeClick(window_);
          NewSheet(window_);
        } else if (!SlotHasFile(folder, slot)) {
          say(QStringLiteral("未登録です"));
          return;
        } else {
          LoadTemplate(window_, slot);
        }
        close = true;
        break;
      case kTemplateRegisterMode: {
        if (slot == 0) {
          say(entry(0) + QStringLiteral(" には登録できません"));
          return;
        }
        const std::optional<QString> name = askName(slot);
        // If the save fails, the dialog stays open and the list stays as it was.
        if (!name || SaveTemplate(window_, *name, slot) != Status::Done) return;
        // Refills the list so that it shows the new name.
        FillTemplateList();
        close = true;
        break;
      }
      case kTemplateDeleteMode:
        if (slot == 0) {
          say(entry(0) + QStringLiteral(" は削除できません"));
          return;
        }
        if (!SlotHasFile(folder, slot)) {
          say(QStringLiteral("未登録です"));
          return;
        }
        if (!askYesNo(entry(slot) + QStringLiteral(" を削除しますか?"))) return;
        if (!QFile::remove(TemplateFilePath(folder, slot))) {
          say(entry(slot) + QStringLiteral(" を削除できません"));
          return;
        }
        // Refills the list so that the slot shows "-----" again.
        FillTemplateList();
        close = true;
        break;
      case kTemplateStartupMode:
        state.startTemplateNo = slot;
        say(QStringLiteral("次回起動時(または新規作成)から、") + entry(slot) +
            QStringLiteral("で起動します"));
        // Slot 0 writes no file: removing the setting makes ReadStartupSetting return 0.
        if (slot >= 1) {
          const OwnFileResult written = WriteStartupSetting(folder, slot);
          if (!written.ok()) {
            say(FailureMessage(written.failureCode, written.path, written.reason(),
                               QStringLiteral("起動設定を保存できません")));
            return;
          }
        } else {
          QFile::remove(StartupTemplateSettingPath(folder));
        }
        close = true;
        break;
      // With no valid mode nothing happens, and the dialog stays open.
      default:
        break;
    }
  });
  if (close) accept();
}

}  // namespace tavlo
