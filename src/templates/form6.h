// The template dialog: the default sheet and the nine template slots in a list, and one
// action button whose command depends on the mode held in the hidden box Text1: 0 load,
// 1 register, 2 delete, 3 choose the start-up template. Loaded afresh for every use, so Text1
// starts at "-1" (no mode) and the first mode set always lays the dialog out.
#pragma once

#include <QDialog>
#include <QString>

#include <optional>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace tavlo {

class MainWindow;

inline constexpr int kTemplateLoadMode = 0;
inline constexpr int kTemplateRegisterMode = 1;
inline constexpr int kTemplateDeleteMode = 2;
inline constexpr int kTemplateStartupMode = 3;

class Form6 : public QDialog {
  Q_OBJECT
 public:
  explicit Form6(MainWindow& window);

  // Controls, by their designed names.
  QLabel& Label1() { return *label1_; }
  QListWidget& List1() { return *list1_; }
  QLineEdit& Text1() { return *text1_; }
  QPushButton& Command1() { return *command1_; }
  QPushButton& Command2() { return *command2_; }

  // Refills the list: always ten entries, entry N standing for slot N.
  void FillTemplateList();
  // The action button: the mode's command on the selected entry.
  void Command1Click();

 private:
  void layoutForMode();
  // Grows the designed layout until every text, the whole list and the caption fit in the
  // fonts this machine has.
  void fitToText();
  int mode() const;
  QString entry(int slot) const;
  // Asks the name for slot N; nullopt when registering is given up.
  std::optional<QString> askName(int slot);
  void say(const QString& text);
  bool askYesNo(const QString& text);
  int px(int twips) const;

  MainWindow& window_;
  QLabel* label1_ = nullptr;
  QListWidget* list1_ = nullptr;
  QLineEdit* text1_ = nullptr;
  QPushButton* command1_ = nullptr;
  QPushButton* command2_ = nullptr;
};

}  // namespace tavlo
