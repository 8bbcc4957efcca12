// The File menu: new sheet (with the start-up template), open, save, save as, exit.
#pragma once

#include <QObject>

#include <functional>

namespace tavlo {

class MainWindow;

class FileMenu : public QObject {
  Q_OBJECT
 public:
  FileMenu(MainWindow& window, QObject* parent);

  // Runs the File menu item with this index.
  void Click(int index);
  // Lays the start-up template over the sheet when one is set; forgets a setting whose
  // template is gone.
  void ApplyStartupTemplate();

  // Ends the program at once, without the closing sequence; replaceable for tests.
  void setExitFunction(std::function<void()> exit) { exit_ = std::move(exit); }
  // Runs when Exit goes ahead: whatever was not saved is given up.
  void setBeforeExit(std::function<void()> beforeExit) { beforeExit_ = std::move(beforeExit); }

 private:
  MainWindow& window_;
  std::function<void()> exit_;
  std::function<void()> beforeExit_;
};

}  // namespace tavlo
