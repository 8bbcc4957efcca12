// Watches the main window's events the window would not handle itself: the mouse wheel scrolls
// the grid by exactly one row (or one column near the window's bottom edge) per event, and
// text sent by other programs of the same user arrives through a local socket.
#pragma once

#include <QByteArrayView>
#include <QObject>
#include <QString>
#include <QStringView>

#include <optional>
#include <utility>

class QLocalServer;
class QLocalSocket;

namespace tavlo {

class MainWindow;

// The two numbers of a received text, at the start of the parts before and after its first
// "_", rounded to 16-bit integers; nullopt without "_" or with a number out of that range.
std::optional<std::pair<int, int>> ParseReceivedNumbers(QStringView caption);

class WindowHook : public QObject {
  Q_OBJECT
 public:
  // A message longer than this is refused whole.
  static constexpr qsizetype kMaxMessageBytes = 64 * 1024;
  // A sender that neither finishes nor closes within this time is cut off.
  static constexpr int kMessageTimeoutMs = 10'000;
  // The socket's file name in the user's runtime folder; a second running program adds
  // "-" and its process number.
  static constexpr char16_t kSocketName[] = u"tavlo-editor";

  explicit WindowHook(MainWindow& window);
  ~WindowHook() override;

  void InstallHook();
  // Reports its own failure.
  void RemoveHook();
  bool installed() const { return installed_; }

  // What one wheel event does: the pointer's global y in pixels and the vertical delta.
  void Wheel(int globalY, int delta);

  // Full path of the listening socket; empty when there is none.
  QString socketPath() const;
  // One received message: its bytes as CP932 text pass through LabelSEND, which then reads
  // "SEND" again.
  void Receive(QByteArrayView bytes);
  // The change handler of LabelSEND, run whenever its caption is set.
  void LabelSENDChange();
  // The last received text and the numbers it held, when it held two.
  QString lastText() const { return lastText_; }
  std::optional<std::pair<int, int>> lastNumbers() const { return lastNumbers_; }

 signals:
  // A received message has been handled (or refused); for whoever waits on the socket.
  void messageHandled();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void startServer();
  void stopServer();
  void acceptConnection(QLocalSocket* socket);

  MainWindow& window_;
  bool installed_ = false;
  QLocalServer* server_ = nullptr;
  QString lastText_;
  std::optional<std::pair<int, int>> lastNumbers_;
};

}  // namespace tavlo
