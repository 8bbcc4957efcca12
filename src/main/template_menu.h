// The template items at the end of the Sheet menu (mTemp(15) to mTemp(18)): each opens the
// template dialog in its mode, 0 load, 1 register, 2 delete, 3 start-up setting.
#pragma once

#include <QObject>

namespace tavlo {

class MainWindow;

inline constexpr int kFirstTemplateItem = 15;
inline constexpr int kLastTemplateItem = 18;

class TemplateMenu : public QObject {
  Q_OBJECT
 public:
  TemplateMenu(MainWindow& window, QObject* parent);

  // Runs the mTemp item with this index; other indexes do nothing.
  void Click(int index);

 private:
  MainWindow& window_;
};

}  // namespace tavlo
