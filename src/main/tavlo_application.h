// The application object. Every handler catches its own failures; this is the last line for
// one that slips through: it is reported and the program goes on instead of ending.
#pragma once

#include <QApplication>

namespace tavlo {

class TavloApplication : public QApplication {
 public:
  TavloApplication(int& argc, char** argv) : QApplication(argc, argv) {}
  bool notify(QObject* receiver, QEvent* event) override;
};

}  // namespace tavlo
