// SIGTERM, SIGHUP (the session ends) and SIGINT, taken on the window's thread instead of
// ending the program where it stands: the handler given runs there, and then the program ends
// by the same signal.
#pragma once

#include <QObject>

#include <functional>

class QSocketNotifier;

namespace tavlo {

class TerminationSignals : public QObject {
  Q_OBJECT
 public:
  // One at a time per process.
  TerminationSignals(std::function<void(int)> beforeEnd, QObject* parent = nullptr);
  ~TerminationSignals() override;

  bool ok() const { return notifier_ != nullptr; }

 private:
  void received();

  std::function<void(int)> beforeEnd_;
  QSocketNotifier* notifier_ = nullptr;
};

}  // namespace tavlo
