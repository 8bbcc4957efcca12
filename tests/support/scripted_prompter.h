// A prompter that answers from a script and records every question, so tests never block on a
// modal window.
#pragma once

#include "app/prompter.h"

#include <QStringList>

#include <deque>
#include <optional>
#include <stdexcept>
#include <vector>

namespace tavlo::testing {

class ScriptedPrompter : public Prompter {
 public:
  std::vector<MessageRequest> messages;
  std::vector<FileDialogRequest> fileDialogs;
  std::vector<InputRequest> inputs;
  std::vector<ChoiceRequest> choices;
  std::vector<DropDownRequest> dropDowns;

  std::deque<PromptAnswer> answers;                // for message boxes
  std::deque<std::optional<QString>> chosenFiles;  // nullopt: the dialog is cancelled
  std::deque<std::optional<QString>> inputAnswers;
  std::deque<std::optional<int>> chosenItems;                   // nullopt: the list is cancelled
  std::deque<std::optional<std::vector<int>>> dropDownAnswers;  // nullopt: cancelled

  PromptAnswer message(const MessageRequest& request) override {
    messages.push_back(request);
    if (answers.empty()) {
      // A box with only OK needs no script.
      if (request.buttons == PromptButtons::Ok) return PromptAnswer::Ok;
      throw std::logic_error("unexpected question: " + request.text.toStdString());
    }
    const PromptAnswer answer = answers.front();
    answers.pop_front();
    return answer;
  }

  std::optional<QString> input(const InputRequest& request) override {
    inputs.push_back(request);
    if (inputAnswers.empty()) throw std::logic_error("unexpected input box");
    auto answer = inputAnswers.front();
    inputAnswers.pop_front();
    return answer;
  }

  std::optional<QString> chooseFile(const FileDialogRequest& request) override {
    fileDialogs.push_back(request);
    if (chosenFiles.empty()) throw std::logic_error("unexpected file dialog");
    auto answer = chosenFiles.front();
    chosenFiles.pop_front();
    return answer;
  }

  std::optional<int> chooseItem(const ChoiceRequest& request) override {
    choices.push_back(request);
    if (chosenItems.empty()) throw std::logic_error("unexpected choice");
    auto answer = chosenItems.front();
    chosenItems.pop_front();
    return answer;
  }

  // Lists start from an item of their own: without a script, the user takes those.
  std::optional<std::vector<int>> choose(const DropDownRequest& request) override {
    dropDowns.push_back(request);
    if (dropDownAnswers.empty()) return Prompter::choose(request);
    auto answer = dropDownAnswers.front();
    dropDownAnswers.pop_front();
    return answer;
  }

  QStringList messageTexts() const {
    QStringList texts;
    for (const auto& m : messages) texts << m.text;
    return texts;
  }
};

}  // namespace tavlo::testing
