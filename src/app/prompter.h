// Every question the program asks the user (message boxes, input boxes, file dialogs) goes
// through this interface, so that tests can answer without a modal window.
#pragma once

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

class QWidget;

namespace tavlo {

enum class PromptIcon { None, Information, Warning, Critical, Question };
enum class PromptButtons { Ok, OkCancel, YesNo, YesNoCancel };
// The standard message-box answer codes the commands pass on.
enum class PromptAnswer : int { None = 0, Ok = 1, Cancel = 2, Yes = 6, No = 7 };

struct MessageRequest {
  QString text;
  QString title;
  PromptIcon icon = PromptIcon::None;
  PromptButtons buttons = PromptButtons::Ok;
  PromptAnswer defaultButton = PromptAnswer::None;  // None: the first button
};

struct InputRequest {
  QString prompt;
  QString title;
  QString defaultText;
};

// A choice from a short list; Enter takes the default item.
struct ChoiceRequest {
  QString prompt;
  QString title;
  QStringList items;
  int defaultIndex = 0;
};

// A few lists to pick one item from each, as in a small dialog of drop-down lists.
struct DropDownRequest {
  struct List {
    QString label;
    QStringList items;
    int current = 0;  // the item the dialog starts from
  };
  QString title;
  QString prompt;
  std::vector<List> lists;
};

struct FileDialogRequest {
  enum class Mode { Open, Save };
  Mode mode = Mode::Open;
  QString title;
  QString filter;     // "description (pattern)"
  QString startPath;  // folder and file name the dialog starts from
  // Drop-down lists shown as extra rows under the file type, such as the encoding to save in.
  std::vector<DropDownRequest::List> lists;
};

// A file dialog's answer with the item chosen in each of its lists, in order.
struct FileChoice {
  QString path;
  std::vector<int> chosen;
};

class Prompter {
 public:
  virtual ~Prompter() = default;
  virtual PromptAnswer message(const MessageRequest& request) = 0;
  // nullopt when the user cancels.
  virtual std::optional<QString> input(const InputRequest& request) = 0;
  // The chosen full path; nullopt when the user cancels.
  virtual std::optional<QString> chooseFile(const FileDialogRequest& request) = 0;
  // The item chosen in each list, in order; nullopt when the user cancels. Without a way to
  // ask, the items the lists start from.
  virtual std::optional<std::vector<int>> choose(const DropDownRequest& request) {
    std::vector<int> current;
    for (const DropDownRequest::List& list : request.lists) current.push_back(list.current);
    return current;
  }
  // chooseFile with the request's lists in the dialog; nullopt when the user cancels. Without
  // a dialog that can hold them, the lists are asked for after the file, as choose() does.
  virtual std::optional<FileChoice> chooseFileAndLists(const FileDialogRequest& request);
  // The index of the chosen item; nullopt when the user cancels. Without a way to ask, the
  // default item.
  virtual std::optional<int> chooseItem(const ChoiceRequest& request) {
    return request.defaultIndex;
  }
};

// Asks with real modal dialogs parented to a window.
class WidgetPrompter : public Prompter {
 public:
  explicit WidgetPrompter(QWidget* parent) : parent_(parent) {}
  PromptAnswer message(const MessageRequest& request) override;
  std::optional<QString> input(const InputRequest& request) override;
  std::optional<QString> chooseFile(const FileDialogRequest& request) override;
  std::optional<FileChoice> chooseFileAndLists(const FileDialogRequest& request) override;
  std::optional<std::vector<int>> choose(const DropDownRequest& request) override;
  std::optional<int> chooseItem(const ChoiceRequest& request) override;

 private:
  QWidget* parent_;
};

}  // namespace tavlo
