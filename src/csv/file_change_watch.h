// Notices, when the window becomes active again, that another program changed the open file
// while the user was away, and offers to read it again. Only asks: nothing is read without the
// user's answer, and the same change is asked about once. A change already there when the
// window was left (one a save has just asked about, say) is not asked about again.
#pragma once

#include "core/file_identity.h"

#include <QObject>
#include <QString>

namespace tavlo {

class MainWindow;

class FileChangeWatch : public QObject {
  Q_OBJECT
 public:
  explicit FileChangeWatch(MainWindow& window, QObject* parent = nullptr);

  // What the window's activation and deactivation run; public for tests.
  void windowActivated();
  void windowDeactivated();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  MainWindow& window_;
  FileIdentity offered_;  // the change last asked about
  QString leftPath_;      // the document when the window was left
  FileIdentity leftAs_;   // and its file
  bool asking_ = false;
};

}  // namespace tavlo
