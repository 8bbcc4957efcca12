/*
 * Tests the window hook in two parts. The wheel part puts the cursor at (20,8) with the selection
 * to (22,9), top row 10 and left column 5. Each wheel event must scroll one row, or one column
 * when the pointer is in the window's bottom tenth or below it, and must never move the cursor or
 * selection. The received-text part points XDG_RUNTIME_DIR at a private folder and connects to the
 * hook's local socket as another program would. It waits for messageHandled before checking the
 * text, the two numbers parsed from it, the socket's permissions and how bad or oversized input is
 * refused.
 */
#include "main/window_hook.h"
#include "editing/editing_fixture.h"
#include "support/test_seed.h"

#include <QFileInfo>
#include <QLabel>
#include <QLocalSocket>
#include <QRandomGenerator>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QWheelEvent>

#include <cstdlib>

namespace tavlo {
namespace {

using testing::EditingFixture;

// ----- the wheel -----

struct WheelFixture : EditingFixture {
  // The hook is a child of the window, found by type once the base fixture has built the window.
  WindowHook& hook = *window->findChild<WindowHook*>();

  // The cursor and selection start away from the top-left edge, so a move in any direction would
  // show.
  WheelFixture() {
    go(20, 8);
    grid.setRowSel(22);
    grid.setColSel(9);
    grid.setTopRow(10);
    grid.setLeftCol(5);
  }
  // A global y at a fraction of the window's outer height.
  int at(double fraction) {
    const QRect frame = window->frameGeometry();
    return frame.top() + static_cast<int>(fraction * frame.height());
  }
  // Sends a real wheel event with only a vertical angle delta, so the test goes through event
  // delivery and not only through Wheel.
  void wheelOver(QWidget* widget, int delta) {
    const QPointF local(5, 5);
    QWheelEvent event(local, widget->mapToGlobal(local), QPoint(), QPoint(0, delta), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(widget, &event);
  }
};

TEST(WindowHookTest, EachWheelEventScrollsExactlyOneRowOrColumn) {
  struct Case {
    const char* name;
    double where;  // the pointer's height in the window, 0 top, 1 bottom edge
    int delta;
    int topRow, leftCol;
  };
  // Only the sign of the delta matters: positive scrolls up or left, negative down or right, and 0
  // does nothing. For example, at 0.95 with 120 the left column goes from 5 to 4.
  const std::vector<Case> cases = {
      {"away from the user: one row up", 0.5, 120, 9, 5},
      {"towards the user: one row down", 0.5, -120, 11, 5},
      {"a small delta is still one row", 0.1, 30, 9, 5},
      {"a large delta is still one row", 0.1, -960, 11, 5},
      {"a delta of 0 does nothing", 0.5, 0, 10, 5},
      {"just above the bottom tenth: rows", 0.89, 120, 9, 5},
      {"in the bottom tenth: one column left", 0.95, 120, 10, 4},
      {"in the bottom tenth: one column right", 0.95, -120, 10, 6},
      {"below the window: columns", 1.5, -120, 10, 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WheelFixture f;
    f.hook.Wheel(f.at(c.where), c.delta);
    EXPECT_EQ(f.grid.TopRow(), c.topRow);
    EXPECT_EQ(f.grid.LeftCol(), c.leftCol);
    // The cursor and the selection never move.
    EXPECT_EQ(f.grid.Row(), 20);
    EXPECT_EQ(f.grid.Col(), 8);
    EXPECT_EQ(f.grid.RowSel(), 22);
    EXPECT_EQ(f.grid.ColSel(), 9);
  }
}

// At row 1 and column 1, scrolling up or left stays put.
TEST(WindowHookTest, AtTheTopAndTheLeftNothingMoves) {
  WheelFixture f;
  f.grid.setTopRow(1);
  f.grid.setLeftCol(1);
  f.hook.Wheel(f.at(0.5), 120);
  f.hook.Wheel(f.at(0.95), 120);
  EXPECT_EQ(f.grid.TopRow(), 1);
  EXPECT_EQ(f.grid.LeftCol(), 1);
}

TEST(WindowHookTest, WheelEventsAnywhereInTheWindowScrollTheGridAndNothingElse) {
  WheelFixture f;
  // Four events of a fine wheel move four times as far as one event of a coarse one.
  for (int i = 0; i < 4; ++i) f.wheelOver(f.grid.viewport(), -30);
  EXPECT_EQ(f.grid.TopRow(), 14);
  f.wheelOver(f.grid.viewport(), -480);
  EXPECT_EQ(f.grid.TopRow(), 15);
  // +120 over the edit line and over the scroll bar each scroll the grid up one row, 15 to 13.
  f.wheelOver(&f.text1, 120);
  f.wheelOver(f.grid.verticalScrollBar(), 120);
  EXPECT_EQ(f.grid.TopRow(), 13);
  EXPECT_EQ(f.grid.Row(), 20);
  // A window of its own is left alone.
  QWidget other;
  other.show();
  // The top row stays 13.
  f.wheelOver(&other, 120);
  EXPECT_EQ(f.grid.TopRow(), 13);
}

// ----- received text -----

// A private runtime folder for the socket, so that tests never meet a running program's.
class RuntimeFolder {
 public:
  // Saves the old value and points XDG_RUNTIME_DIR at the temporary folder. This must happen
  // before any window is built, so that the hook makes its socket inside it.
  RuntimeFolder() {
    old_ = qgetenv("XDG_RUNTIME_DIR");
    qputenv("XDG_RUNTIME_DIR", dir_.path().toLocal8Bit());
  }
  // Restores the saved value, so later tests see the environment as it was.
  ~RuntimeFolder() { qputenv("XDG_RUNTIME_DIR", old_); }
  QString path() const { return dir_.path(); }

 private:
  QTemporaryDir dir_;  // made with owner-only permissions
  QByteArray old_;
};

struct ReceiveFixture {
  // Declared before f, so the folder is set when the window and hook are built; members are
  // destroyed in reverse order, so it also outlives them.
  RuntimeFolder runtime;
  EditingFixture f;
  WindowHook& hook = *f.window->findChild<WindowHook*>();

  // Sends one message the way another program would: connect, write, close.
  void send(const QByteArray& bytes) {
    // The spy exists before connecting, so the signal cannot be missed.
    QSignalSpy handled(&hook, &WindowHook::messageHandled);
    QLocalSocket client;
    client.connectToServer(hook.socketPath());
    ASSERT_TRUE(client.waitForConnected(2000));
    client.write(bytes);
    client.flush();
    client.disconnectFromServer();
    // Waits up to five seconds for the hook to finish with the message. A failure returns only
    // from send.
    ASSERT_TRUE(handled.wait(5000));
  }
};

TEST(WindowHookTest, TheSocketIsTheUsersOnly) {
  ReceiveFixture r;
  const QString path = r.hook.socketPath();
  ASSERT_FALSE(path.isEmpty());
  // The socket lies directly in the runtime folder and is named tavlo-editor.
  EXPECT_EQ(QFileInfo(path).absolutePath(), QFileInfo(r.runtime.path()).absoluteFilePath());
  EXPECT_EQ(QFileInfo(path).fileName(), QStringLiteral("tavlo-editor"));
  const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                          QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                          QFileDevice::WriteOther | QFileDevice::ExeOther;
  EXPECT_EQ(QFileInfo(path).permissions() & others, QFileDevice::Permissions());
  EXPECT_EQ(QFileInfo(r.runtime.path()).permissions() & others, QFileDevice::Permissions());

  // A second program takes another name; closing removes the socket.
  EditingFixture second;
  const QString secondPath = second.window->findChild<WindowHook*>()->socketPath();
  EXPECT_FALSE(secondPath.isEmpty());
  EXPECT_NE(secondPath, path);
  // RemoveHook deletes the socket file and empties socketPath.
  r.hook.RemoveHook();
  EXPECT_FALSE(QFileInfo::exists(path));
  EXPECT_TRUE(r.hook.socketPath().isEmpty());
  // Removing it twice is the failure the user is told about.
  r.hook.RemoveHook();
  ASSERT_EQ(r.f.prompter->messages.size(), 1u);
  EXPECT_EQ(r.f.prompter->messages[0].text,
            QStringLiteral("エラー：サブクラス化を解除できませんでした"));
  EXPECT_EQ(r.f.prompter->messages[0].title, QStringLiteral("Windows"));
  EXPECT_EQ(r.f.prompter->messages[0].icon, PromptIcon::Critical);
}

// The runtime folder is made open to everyone. Wherever the hook puts its socket, that folder must
// shut out group and others; an empty path means no socket, which also passes.
TEST(WindowHookTest, NoSocketWhereOthersCouldReachIt) {
  QTemporaryDir open;
  QFile::setPermissions(open.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                         QFileDevice::ExeOwner | QFileDevice::ReadOther |
                                         QFileDevice::ExeOther | QFileDevice::WriteOther);
  const QByteArray old = qgetenv("XDG_RUNTIME_DIR");
  qputenv("XDG_RUNTIME_DIR", open.path().toLocal8Bit());
  {
    EditingFixture f;
    WindowHook& hook = *f.window->findChild<WindowHook*>();
    // Wherever the socket went, nobody else can enter its folder.
    const QString path = hook.socketPath();
    if (!path.isEmpty()) {
      const QFileInfo folder(QFileInfo(path).absolutePath());
      const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                              QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                              QFileDevice::WriteOther | QFileDevice::ExeOther;
      EXPECT_EQ(folder.permissions() & others, QFileDevice::Permissions()) << path.toStdString();
    }
  }
  qputenv("XDG_RUNTIME_DIR", old);
}

// 12_3 gives 12 and 3. The label's own text stays SEND after each message and it stays hidden.
TEST(WindowHookTest, ReceivedTextPassesThroughLabelSEND) {
  ReceiveFixture r;
  QLabel& label = r.f.window->LabelSEND();
  r.send(QByteArrayLiteral("12_3"));
  EXPECT_EQ(r.hook.lastText(), QStringLiteral("12_3"));
  EXPECT_EQ(r.hook.lastNumbers(), std::make_optional(std::make_pair(12, 3)));
  EXPECT_EQ(label.text(), QStringLiteral("SEND"));
  EXPECT_TRUE(label.isHidden());

  // CP932 text: "日本_7".
  r.send(QByteArrayLiteral("\x93\xfa\x96\x7b_7"));
  EXPECT_EQ(r.hook.lastText(), QStringLiteral("日本_7"));
  // A first part that is not a number reads as 0, as the abc_def case below also shows.
  EXPECT_EQ(r.hook.lastNumbers(), std::make_optional(std::make_pair(0, 7)));
  EXPECT_EQ(label.text(), QStringLiteral("SEND"));
}

TEST(WindowHookTest, BadInputOnTheSocketLeavesTheProgramRunning) {
  ReceiveFixture r;
  // The junk differs each run. A '_' is forced at index 100, so the junk always holds a separator
  // and numbers are expected.
  QRandomGenerator random(test::FreshSeed());
  QByteArray junk(4096, '\0');
  for (char& byte : junk) byte = static_cast<char>(random.bounded(256));
  junk[100] = '_';
  struct Case {
    const char* name;
    QByteArray bytes;
    bool numbers;
  };
  // Numbers are refused when there is no '_', when a value leaves the 16-bit range, when it
  // overflows a double, or when it is a run of 60000 digits.
  const std::vector<Case> cases = {
      {"no \"_\"", QByteArrayLiteral("123"), false},
      {"a number beyond 16 bits", QByteArrayLiteral("40000_1"), false},
      {"a number too large for a double", QByteArrayLiteral("1_1E999"), false},
      {"digits without end", QByteArray(60000, '9') + "_1", false},
      {"binary junk", junk, true},
      {"markup is plain text", QByteArrayLiteral("<img src=\"x.png\">_2"), true},
      {"a broken double-byte character", QByteArrayLiteral("\x82_\x82"), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    r.send(c.bytes);
    EXPECT_EQ(r.hook.lastNumbers().has_value(), c.numbers);
    EXPECT_EQ(r.f.window->LabelSEND().text(), QStringLiteral("SEND"));
  }
  // Plain text format keeps markup from being rendered in the label.
  EXPECT_EQ(r.f.window->LabelSEND().textFormat(), Qt::PlainText);
  // A connection that carries nothing is no message.
  const QString last = r.hook.lastText();
  // An empty connection still signals messageHandled, but it leaves lastText as it was and shows
  // no message.
  r.send(QByteArray());
  EXPECT_EQ(r.hook.lastText(), last);
  EXPECT_TRUE(r.f.prompter->messages.empty());
  r.send(QByteArrayLiteral("5_6"));
  EXPECT_EQ(r.hook.lastNumbers(), std::make_optional(std::make_pair(5, 6)));
}

TEST(WindowHookTest, AMessageOver64KiBIsRefusedWhole) {
  ReceiveFixture r;
  // Padded with spaces to exactly kMaxMessageBytes, the message is accepted. One byte more, or 8
  // MiB, is dropped whole, so the numbers stay 1 and 2, and a later message is read normally.
  QByteArray exact = QByteArrayLiteral("1_2");
  exact.append(QByteArray(WindowHook::kMaxMessageBytes - exact.size(), ' '));
  r.send(exact);
  EXPECT_EQ(r.hook.lastNumbers(), std::make_optional(std::make_pair(1, 2)));

  for (qsizetype size : {WindowHook::kMaxMessageBytes + 1, qsizetype(8) << 20}) {
    QByteArray over = QByteArrayLiteral("3_4");
    over.append(QByteArray(size - over.size(), ' '));
    r.send(over);
    EXPECT_EQ(r.hook.lastNumbers(), std::make_optional(std::make_pair(1, 2))) << size;
  }
  EXPECT_EQ(r.f.window->LabelSEND().text(), QStringLiteral("SEND"));
  r.send(QByteArrayLiteral("7_8"));
  EXPECT_EQ(r.hook.lastNumbers(), std::make_optional(std::make_pair(7, 8)));
}

TEST(WindowHookTest, ParseReceivedNumbers) {
  struct Case {
    const char16_t* text;
    std::optional<std::pair<int, int>> numbers;
  };
  // Only the first two parts count, and spaces before a number are allowed. 2.5 and 3.5 round to 2
  // and 4, to the even neighbour. &H and &O give 16 and 7. Empty or non-numeric parts are 0, and
  // the range is -32768 to 32767. Text with no '_', or empty text, gives nothing.
  const std::vector<Case> cases = {
      {u"12_3", std::make_pair(12, 3)},
      {u"12_3_4", std::make_pair(12, 3)},
      {u"-5_ 7", std::make_pair(-5, 7)},
      {u"2.5_3.5", std::make_pair(2, 4)},
      {u"&H10_&O7", std::make_pair(16, 7)},
      {u"_", std::make_pair(0, 0)},
      {u"abc_def", std::make_pair(0, 0)},
      {u"32767_-32768", std::make_pair(32767, -32768)},
      {u"32768_1", std::nullopt},
      {u"1_-32769", std::nullopt},
      {u"1E400_1", std::nullopt},
      {u"123", std::nullopt},
      {u"", std::nullopt},
  };
  for (const Case& c : cases) {
    const QString text = QString::fromUtf16(c.text);
    EXPECT_EQ(ParseReceivedNumbers(text), c.numbers) << text.toStdString();
  }
}

}  // namespace
}  // namespace tavlo
