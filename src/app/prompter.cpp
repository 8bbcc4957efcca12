#include "app/prompter.h"

#include <QApplication>
#include <QComboBox>
#include <QDateTime>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QLocale>
#include <QMessageBox>
#include <QScreen>
#include <QTreeView>

#include <algorithm>

namespace tavlo {

namespace {

// Room the window manager takes beside a caption: the icon and the buttons.
constexpr int kCaptionFramePx = 120;

QMessageBox::Icon toIcon(PromptIcon icon) {
  switch (icon) {
    case PromptIcon::Information:
      return QMessageBox::Information;
    case PromptIcon::Warning:
      return QMessageBox::Warning;
    case PromptIcon::Critical:
      return QMessageBox::Critical;
    case PromptIcon::Question:
      return QMessageBox::Question;
    case PromptIcon::None:
      break;
  }
  return QMessageBox::NoIcon;
}

QMessageBox::StandardButton toButton(PromptAnswer answer) {
  switch (answer) {
    case PromptAnswer::Ok:
      return QMessageBox::Ok;
    case PromptAnswer::Cancel:
      return QMessageBox::Cancel;
    case PromptAnswer::Yes:
      return QMessageBox::Yes;
    case PromptAnswer::No:
      return QMessageBox::No;
    case PromptAnswer::None:
      break;
  }
  return QMessageBox::NoButton;
}

// A question asked in the middle of a long operation must not show the wait pointer: the
// program is waiting for the user, not the other way round.
class NormalCursorWhileAsking {
 public:
  NormalCursorWhileAsking() : pushed_(QApplication::overrideCursor() != nullptr) {
    if (pushed_) QApplication::setOverrideCursor(Qt::ArrowCursor);
  }
  ~NormalCursorWhileAsking() {
    if (pushed_) QApplication::restoreOverrideCursor();
  }
  NormalCursorWhileAsking(const NormalCursorWhileAsking&) = delete;
  NormalCursorWhileAsking& operator=(const NormalCursorWhileAsking&) = delete;

 private:
  const bool pushed_;
};

}  // namespace

PromptAnswer WidgetPrompter::message(const MessageRequest& request) {
  const NormalCursorWhileAsking cursor;
  QMessageBox box(toIcon(request.icon), request.title, request.text, QMessageBox::NoButton,
                  parent_);
  QMessageBox::StandardButtons buttons;
  QMessageBox::StandardButton escape = QMessageBox::NoButton;
  switch (request.buttons) {
    case PromptButtons::Ok:
      buttons = QMessageBox::Ok;
      escape = QMessageBox::Ok;
      break;
    case PromptButtons::OkCancel:
      buttons = QMessageBox::Ok | QMessageBox::Cancel;
      escape = QMessageBox::Cancel;
      break;
    case PromptButtons::YesNo:
      buttons = QMessageBox::Yes | QMessageBox::No;
      escape = QMessageBox::No;
      break;
    case PromptButtons::YesNoCancel:
      buttons = QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
      escape = QMessageBox::Cancel;
      break;
  }
  box.setStandardButtons(buttons);
  // Texts carry Windows line ends; a label wants plain line feeds.
  box.setText(QString(request.text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
  if (request.defaultButton != PromptAnswer::None)
    box.setDefaultButton(toButton(request.defaultButton));
  box.setEscapeButton(escape);
  // A message box is as wide as its text; its caption (a file's path, say) may be wider. Not
  // wider than most of the screen: a caption that long is cut all the same.
  if (auto* grid = qobject_cast<QGridLayout*>(box.layout())) {
    int captionWidth = box.fontMetrics().horizontalAdvance(request.title) + kCaptionFramePx;
    if (const QScreen* screen = box.screen())
      captionWidth = std::min(captionWidth, screen->availableGeometry().width() * 4 / 5);
    grid->addItem(new QSpacerItem(captionWidth, 0, QSizePolicy::Minimum, QSizePolicy::Fixed),
                  grid->rowCount(), 0, 1, grid->columnCount());
  }
  switch (box.exec()) {
    case QMessageBox::Ok:
      return PromptAnswer::Ok;
    case QMessageBox::Cancel:
      return PromptAnswer::Cancel;
    case QMessageBox::Yes:
      return PromptAnswer::Yes;
    case QMessageBox::No:
      return PromptAnswer::No;
    default:
      break;
  }
  // Closing the box without a button counts as its escape answer.
  return escape == QMessageBox::No ? PromptAnswer::No : PromptAnswer::Cancel;
}

std::optional<QString> WidgetPrompter::input(const InputRequest& request) {
  const NormalCursorWhileAsking cursor;
  bool ok = false;
  const QString text = QInputDialog::getText(parent_, request.title, request.prompt,
                                             QLineEdit::Normal, request.defaultText, &ok);
  if (!ok) return std::nullopt;
  return text;
}

std::optional<QString> WidgetPrompter::chooseFile(const FileDialogRequest& request) {
  FileDialogRequest alone = request;
  alone.lists.clear();
  std::optional<FileChoice> choice = chooseFileAndLists(alone);
  if (!choice) return std::nullopt;
  return std::move(choice->path);
}

namespace {

// The file dialog's lists asked for in a window of their own, after the file.
std::optional<FileChoice> AskListsApart(Prompter& prompter, const FileDialogRequest& request,
                                        QString path) {
  FileChoice choice{std::move(path), {}};
  if (request.lists.empty()) return choice;
  DropDownRequest lists;
  lists.title = request.title;
  lists.lists = request.lists;
  std::optional<std::vector<int>> chosen = prompter.choose(lists);
  if (!chosen) return std::nullopt;
  choice.chosen = std::move(*chosen);
  return choice;
}

}  // namespace

std::optional<FileChoice> Prompter::chooseFileAndLists(const FileDialogRequest& request) {
  std::optional<QString> path = chooseFile(request);
  if (!path) return std::nullopt;
  return AskListsApart(*this, request, *path);
}

namespace {

// Qt's default widths cut the size, kind and date columns short ("フ…ー"): each gets room for
// its longest usual text, and the dialog grows to show them beside the names.
void WidenFileColumns(QFileDialog& dialog) {
  auto* tree = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
  if (!tree) return;
  const QFontMetrics metrics(tree->font());
  const int padding = 2 * metrics.horizontalAdvance(u'M');
  // The dates as the file list writes them, in the locale's short form.
  const QString date =
      QLocale().toString(QDateTime(QDate(2026, 12, 31), QTime(23, 59)), QLocale::ShortFormat);
  const QString widest[] = {QStringLiteral("1,023.9 KB"), QStringLiteral("ファイル フォルダー"),
                            date};
  int columns = 0;
  for (int section = 1; section <= 3; ++section) {
    const int width = metrics.horizontalAdvance(widest[section - 1]) + padding;
    tree->header()->resizeSection(section, width);
    columns += width;
  }
  // Beside them the names, the places list on the left and the margins.
  const int rest = 40 * metrics.horizontalAdvance(u'M');
  dialog.resize(std::max(dialog.width(), columns + rest), dialog.height());
}

}  // namespace

std::optional<FileChoice> WidgetPrompter::chooseFileAndLists(const FileDialogRequest& request) {
  const NormalCursorWhileAsking cursor;
  QFileDialog dialog(parent_, request.title, request.startPath, request.filter);
  // Qt's own dialog, whose grid of rows takes the lists under the file type.
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  if (request.mode == FileDialogRequest::Mode::Save) {
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    // The commands ask their own overwrite question.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
  } else {
    dialog.setFileMode(QFileDialog::ExistingFile);
  }
  WidenFileColumns(dialog);
  std::vector<QComboBox*> boxes;
  if (auto* grid = qobject_cast<QGridLayout*>(dialog.layout())) {
    for (const DropDownRequest::List& list : request.lists) {
      auto* box = new QComboBox(&dialog);
      box->addItems(list.items);
      box->setCurrentIndex(list.current);
      auto* label = new QLabel(list.label + QStringLiteral(":"), &dialog);
      label->setBuddy(box);
      const int row = grid->rowCount();
      grid->addWidget(label, row, 0);
      grid->addWidget(box, row, 1);
      boxes.push_back(box);
    }
  }
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  const QString path = dialog.selectedFiles().constFirst();
  // A dialog laid out otherwise had no room for the lists: they are asked for on their own.
  if (boxes.size() != request.lists.size()) return AskListsApart(*this, request, path);
  FileChoice choice{path, {}};
  for (const QComboBox* box : boxes) choice.chosen.push_back(box->currentIndex());
  return choice;
}

std::optional<std::vector<int>> WidgetPrompter::choose(const DropDownRequest& request) {
  const NormalCursorWhileAsking cursor;
  QDialog dialog(parent_);
  dialog.setWindowTitle(request.title);
  auto* layout = new QFormLayout(&dialog);
  if (!request.prompt.isEmpty()) layout->addRow(new QLabel(request.prompt, &dialog));
  std::vector<QComboBox*> boxes;
  for (const DropDownRequest::List& list : request.lists) {
    auto* box = new QComboBox(&dialog);
    box->addItems(list.items);
    box->setCurrentIndex(list.current);
    layout->addRow(list.label, box);
    boxes.push_back(box);
  }
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  layout->addRow(buttons);
  if (!boxes.empty()) boxes.front()->setFocus();
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  std::vector<int> chosen;
  for (const QComboBox* box : boxes) chosen.push_back(box->currentIndex());
  return chosen;
}

std::optional<int> WidgetPrompter::chooseItem(const ChoiceRequest& request) {
  const NormalCursorWhileAsking cursor;
  QInputDialog dialog(parent_);
  dialog.setWindowTitle(request.title);
  dialog.setLabelText(request.prompt);
  dialog.setComboBoxItems(request.items);
  // A list rather than a drop-down: every choice in sight, the default already selected.
  dialog.setOption(QInputDialog::UseListViewForComboBoxItems);
  if (request.defaultIndex >= 0 && request.defaultIndex < request.items.size())
    dialog.setTextValue(request.items[request.defaultIndex]);
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  const qsizetype index = request.items.indexOf(dialog.textValue());
  return index < 0 ? request.defaultIndex : static_cast<int>(index);
}

}  // namespace tavlo
