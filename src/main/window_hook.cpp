#include "main/window_hook.h"

#include "app/main_window.h"
#include "core/numbers.h"
#include "core/text_codec.h"
#include "grid/grid_control.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QTimer>
#include <QWheelEvent>

#include <memory>

#include <unistd.h>

namespace tavlo {

namespace {

const QString kIdleCaption = QStringLiteral("SEND");

std::optional<int> toInt16(std::optional<double> number) {
  if (!number) return std::nullopt;
  const auto rounded = RoundHalfEven(*number);
  if (!rounded || *rounded < -32768 || *rounded > 32767) return std::nullopt;
  return static_cast<int>(*rounded);
}

// The folder for the socket: the user's runtime folder, used only when nobody else can enter
// it, so that only the same user can connect.
QString privateRuntimeFolder() {
  const QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
  if (folder.isEmpty()) return {};
  const QFileInfo info(folder);
  if (!info.isDir() || info.isSymLink() || info.ownerId() != ::getuid()) return {};
  const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                          QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                          QFileDevice::WriteOther | QFileDevice::ExeOther;
  if (info.permissions() & others) return {};
  return info.absoluteFilePath();
}

// Whether a program is listening on the socket at path (a file left by one that ended
// without closing it has nobody behind it).
bool someoneListens(const QString& path) {
  QLocalSocket probe;
  probe.connectToServer(path);
  const bool connected = probe.waitForConnected(200);
  probe.abort();
  return connected;
}

}  // namespace

std::optional<std::pair<int, int>> ParseReceivedNumbers(QStringView caption) {
  const qsizetype bar = caption.indexOf(u'_');
  if (bar < 0) return std::nullopt;
  const auto first = toInt16(LeadingNumber(caption.left(bar)));
  const auto second = toInt16(LeadingNumber(caption.mid(bar + 1)));
  if (!first || !second) return std::nullopt;
  return std::make_pair(*first, *second);
}

WindowHook::WindowHook(MainWindow& window) : QObject(&window), window_(window) {
  setObjectName(QStringLiteral("WindowHook"));
  // Received text is shown nowhere, but a label would still interpret markup in it.
  window_.LabelSEND().setTextFormat(Qt::PlainText);
}

WindowHook::~WindowHook() {
  stopServer();
}

void WindowHook::InstallHook() {
  if (installed_) return;
  // Wheel events go to the widget under the pointer first; watching the application sees them
  // all before any child can scroll on its own.
  qApp->installEventFilter(this);
  installed_ = true;
  startServer();
}

void WindowHook::RemoveHook() {
  if (!installed_) {
    window_.showMessage(QStringLiteral("エラー：サブクラス化を解除できませんでした"),
                        PromptIcon::Critical, PromptButtons::Ok, PromptAnswer::None,
                        QStringLiteral("Windows"));
    return;
  }
  qApp->removeEventFilter(this);
  installed_ = false;
  stopServer();
}

// ----- the wheel -----

void WindowHook::Wheel(int globalY, int delta) {
  if (delta == 0) return;
  GridControl& grid = window_.MSFlexGrid1();
  const int step = delta > 0 ? 1 : -1;
  try {
    const double perPixel = grid.twipsPerPixelY();
    const double y = globalY * perPixel;
    const QRect frame = window_.frameGeometry();
    const double top = frame.top() * perPixel;
    const double height = frame.height() * perPixel;
    if (y < top + 0.9 * height) {
      grid.setTopRow(grid.TopRow() - step);
    } else {
      // The bottom strip, where the horizontal scroll bar is, or below the window.
      grid.setLeftCol(grid.LeftCol() - step);
    }
  } catch (const GridError&) {
    // A row or column the grid refuses leaves the view as it was.
  }
}

bool WindowHook::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Wheel) {
    auto* widget = qobject_cast<QWidget*>(watched);
    if (widget && widget->window() == &window_) {
      auto* wheel = static_cast<QWheelEvent*>(event);
      // Consumed here, so no widget scrolls on its own and no parent sees it again.
      Wheel(static_cast<int>(wheel->globalPosition().y()), wheel->angleDelta().y());
      return true;
    }
  }
  return QObject::eventFilter(watched, event);
}

// ----- received text -----

void WindowHook::startServer() {
  if (server_) return;
  const QString folder = privateRuntimeFolder();
  if (folder.isEmpty()) return;  // no private place: better no socket than an open one
  const QString base = folder + u'/' + QString::fromUtf16(kSocketName);
  QString path = base;
  if (QFile::exists(path) && someoneListens(path)) {
    path = base + u'-' + QString::number(QCoreApplication::applicationPid());
    for (int n = 2; QFile::exists(path) && someoneListens(path); ++n)
      path = base + u'-' + QString::number(QCoreApplication::applicationPid()) + u'-' +
             QString::number(n);
  }
  QLocalServer::removeServer(path);
  auto* server = new QLocalServer(this);
  server->setSocketOptions(QLocalServer::UserAccessOption);
  if (!server->listen(path)) {
    delete server;
    return;
  }
  server_ = server;
  connect(server_, &QLocalServer::newConnection, this, [this] {
    while (server_ && server_->hasPendingConnections())
      acceptConnection(server_->nextPendingConnection());
  });
}

void WindowHook::stopServer() {
  if (!server_) return;
  server_->close();  // removes the socket file
  delete server_;
  server_ = nullptr;
}

QString WindowHook::socketPath() const {
  return server_ ? server_->fullServerName() : QString();
}

void WindowHook::acceptConnection(QLocalSocket* socket) {
  if (!socket) return;
  // One message per connection: everything the sender writes until it closes. Never more
  // than one byte past the limit is kept, whatever arrives.
  struct Message {
    QByteArray bytes;
    bool done = false;
  };
  auto message = std::make_shared<Message>();
  auto refuse = [this, socket, message] {
    if (message->done) return;
    message->done = true;
    message->bytes.clear();
    socket->abort();
    socket->deleteLater();
    emit messageHandled();
  };
  auto readSome = [socket, message, refuse] {
    if (message->done || socket->bytesAvailable() <= 0) return;
    const QByteArray chunk = socket->read(kMaxMessageBytes + 1 - message->bytes.size());
    message->bytes.append(chunk);
    if (message->bytes.size() > kMaxMessageBytes) refuse();
  };
  auto finish = [this, socket, message, readSome] {
    readSome();
    if (message->done) return;
    message->done = true;
    const QByteArray bytes = std::move(message->bytes);
    socket->deleteLater();
    // A connection that carried nothing (another program checking whether this one is
    // there) is no message.
    if (!bytes.isEmpty()) Receive(bytes);
    emit messageHandled();
  };
  connect(socket, &QLocalSocket::readyRead, this, readSome);
  connect(socket, &QLocalSocket::disconnected, this, finish);
  QTimer::singleShot(kMessageTimeoutMs, socket, refuse);
  // Data, and even the close, may have come before the signals were connected.
  readSome();
  if (socket->state() == QLocalSocket::UnconnectedState) finish();
}

void WindowHook::Receive(QByteArrayView bytes) {
  QLabel& label = window_.LabelSEND();
  label.setText(DecodeCp932(bytes));
  LabelSENDChange();
  label.setText(kIdleCaption);
  LabelSENDChange();
}

void WindowHook::LabelSENDChange() {
  const QString caption = window_.LabelSEND().text();
  if (caption == kIdleCaption) return;
  // Nothing is done with the numbers yet; they are kept, with the text, for whoever asks.
  lastText_ = caption;
  lastNumbers_ = ParseReceivedNumbers(caption);
}

}  // namespace tavlo
