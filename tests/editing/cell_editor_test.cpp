/*
 * Drives the cell editor through the offscreen main window and checks what each key, click and
 * input-method event leaves behind: the grid cursor, the edit line's text, caret, selection and
 * focus, aFlag, and the list of snapshot kinds. A table of key cases runs first, each one
 * resetting every data cell. Later tests cover when a snapshot is taken, the order of the cell
 * events, texts the one-line editor cannot show as they are, and the address label with the
 * centring from CenteredFirstIndex. Each test builds its own EditingFixture, so no state carries
 * over between tests.
 */
#include "app/clickable_label.h"
#include "app/sheet_model.h"
#include "app/sheet_view.h"
#include "editing_fixture.h"

#include <QSignalSpy>

#include <functional>
#include <stdexcept>

namespace tavlo {
namespace {

using testing::EditingFixture;

// ----- the key table -----

enum class Before { Caret, SelectAll };

// One row of the key table: the start, the key pressed and everything expected afterwards. For
// example "Tab moves right" starts at (5,3) holding "abc" and ends at (5,4), which holds "wxyz",
// so the expected selection starts at 0 with length 4. On column 26 the cursor stays on "abc", so
// the length is 3.
struct KeyCase {
  const char* name;
  int row, col;   // where the cursor starts
  QString here;   // the text of that cell
  Before before;  // caret or whole-text selection before the key
  // Ignored when before is Before::SelectAll, where the whole text is selected instead.
  int caret;      // the caret's position for Before::Caret
  Qt::Key key;
  Qt::KeyboardModifiers modifiers;
  int endRow, endCol;  // where the cursor ends
  // The edit line afterwards: the selection's start and length, or the caret with nothing
  // selected (length 0).
  int selStart, selLength;
  // False when the grid is expected to take the focus, as after Esc.
  bool editLineKeepsFocus;
};

// The grid has 57 rows and 27 columns: data rows 1 to 56, columns 1 to 26. Every cell the
// cursor may reach holds "wxyz" unless the case says otherwise.
const std::vector<KeyCase>& keyCases() {
  const QString abc = QStringLiteral("abc");
  const Qt::KeyboardModifiers none = Qt::NoModifier;
  // Built on the first call and kept for the rest of the run.
  static const std::vector<KeyCase> cases = {
      {"Tab moves right, whole text selected", 5, 3, abc, Before::Caret, 1, Qt::Key_Tab, none, 5, 4,
       0, 4, true},
      {"Shift+Tab moves right as well", 5, 3, abc, Before::Caret, 1, Qt::Key_Backtab,
       Qt::ShiftModifier, 5, 4, 0, 4, true},
      {"Tab on the last column stays, whole text selected", 5, 26, abc, Before::Caret, 1,
       Qt::Key_Tab, none, 5, 26, 0, 3, true},
      {"Enter moves down, whole text selected", 5, 3, abc, Before::Caret, 3, Qt::Key_Return, none,
       6, 3, 0, 4, true},
      {"keypad Enter is Enter", 5, 3, abc, Before::Caret, 3, Qt::Key_Enter, Qt::KeypadModifier, 6,
       3, 0, 4, true},
      {"Enter on the last row stays, whole text selected", 56, 3, abc, Before::Caret, 2,
       Qt::Key_Return, none, 56, 3, 0, 3, true},
      {"Esc gives the grid the focus", 5, 3, abc, Before::Caret, 2, Qt::Key_Escape, none, 5, 3, 2,
       0, false},
      {"Left at position 0 moves left, caret at the end", 5, 3, abc, Before::Caret, 0, Qt::Key_Left,
       none, 5, 2, 4, 0, true},
      {"Left at position 0 in the first column stays, caret at the end", 5, 1, abc, Before::Caret,
       0, Qt::Key_Left, none, 5, 1, 3, 0, true},
      {"Left inside the text only moves the caret", 5, 3, abc, Before::Caret, 2, Qt::Key_Left, none,
       5, 3, 1, 0, true},
      {"Left with the whole text selected moves at once", 5, 3, abc, Before::SelectAll, 0,
       Qt::Key_Left, none, 5, 2, 4, 0, true},
      {"Shift+Left at position 0 moves as well", 5, 3, abc, Before::Caret, 0, Qt::Key_Left,
       Qt::ShiftModifier, 5, 2, 4, 0, true},
      {"Up moves up, caret at the start", 5, 3, abc, Before::Caret, 2, Qt::Key_Up, none, 4, 3, 0, 0,
       true},
      {"Up on the first row stays, caret at the start", 1, 3, abc, Before::Caret, 2, Qt::Key_Up,
       none, 1, 3, 0, 0, true},
      {"Right at the end moves right, caret at the end", 5, 3, abc, Before::Caret, 3, Qt::Key_Right,
       none, 5, 4, 4, 0, true},
      {"Right at the end of the last column stays", 5, 26, abc, Before::Caret, 3, Qt::Key_Right,
       none, 5, 26, 3, 0, true},
      {"Right inside the text only moves the caret", 5, 3, abc, Before::Caret, 1, Qt::Key_Right,
       none, 5, 3, 2, 0, true},
      {"Right with the whole text selected does not move", 5, 3, abc, Before::SelectAll, 0,
       Qt::Key_Right, none, 5, 3, 3, 0, true},
      {"Right in an empty cell moves at once", 5, 3, QString(), Before::SelectAll, 0, Qt::Key_Right,
       none, 5, 4, 4, 0, true},
      {"Left in an empty cell moves at once", 5, 3, QString(), Before::Caret, 0, Qt::Key_Left, none,
       5, 2, 4, 0, true},
      {"Down moves down, caret at the end", 5, 3, abc, Before::Caret, 0, Qt::Key_Down, none, 6, 3,
       4, 0, true},
      {"Down on the last row stays, caret at the end", 56, 3, abc, Before::Caret, 0, Qt::Key_Down,
       none, 56, 3, 3, 0, true},
      {"any other key edits", 5, 3, abc, Before::Caret, 1, Qt::Key_Q, none, 5, 3, 2, 0, true},
  };
  return cases;
}

TEST(CellEditorTest, KeyTable) {
  EditingFixture f;
  // All cases share one fixture, so each case first rewrites the cells and puts the cursor and
  // focus back where its own start needs them.
  for (const KeyCase& k : keyCases()) {
    SCOPED_TRACE(k.name);
    // Runs from 1 to one below each count, so with 57 rows and 27 columns it fills rows 1 to 56
    // and columns 1 to 26, leaving the header row and column untouched.
    for (int r = 1; r < f.grid.Rows(); ++r)
      for (int c = 1; c < f.grid.Cols(); ++c) f.grid.setTextMatrix(r, c, u"wxyz");
    f.grid.setTextMatrix(k.row, k.col, k.here);
    // Going to (1,1) first makes the move to the case's cell a real change of cell, so the edit
    // line takes up the text just written; no case starts at (1,1).
    f.go(1, 1);
    f.go(k.row, k.col);
    f.text1.setFocus();
    // ASSERT ends this case at once if the edit line does not show the start cell's text, since
    // every later expectation depends on it.
    ASSERT_EQ(f.text1.text(), k.here);
    if (k.before == Before::SelectAll)
      f.text1.selectAll();
    else
      f.text1.setCursorPosition(k.caret);

    QTest::keyClick(&f.text1, k.key, k.modifiers);

    EXPECT_EQ(f.grid.Row(), k.endRow);
    EXPECT_EQ(f.grid.Col(), k.endCol);
    // Q is the only key in the table that edits: typed at caret 1 of "abc" it gives "aqbc". Every
    // other key leaves the edit line showing the text of the cell where the cursor ended.
    const QString expectedText =
        k.key == Qt::Key_Q ? QStringLiteral("aqbc") : f.grid.TextMatrix(k.endRow, k.endCol);
    EXPECT_EQ(f.text1.text(), expectedText);
    // A zero length marks a caret case, where selStart holds the caret position, e.g. 4 after Left
    // at position 0 lands at the end of "wxyz".
    if (k.selLength > 0) {
      EXPECT_EQ(f.text1.selectionStart(), k.selStart);
      EXPECT_EQ(f.text1.selectedText().size(), k.selLength);
    } else {
      EXPECT_FALSE(f.text1.hasSelectedText());
      EXPECT_EQ(f.text1.cursorPosition(), k.selStart);
    }
    // Exactly one of the two widgets holds the focus after each key.
    EXPECT_EQ(f.text1.hasFocus(), k.editLineKeepsFocus);
    EXPECT_EQ(f.grid.hasFocus(), !k.editLineKeepsFocus);
    // Nothing was typed except by the editing key: no tab or line break got in.
    EXPECT_FALSE(f.grid.TextMatrix(k.row, k.col).contains(u'\t'));
  }
}

// Starting from the fixture's first cell, 80 Enters run past the last data row, so the cursor must
// stop at row 56 without wrapping. Then 40 Tabs must stop at column 26, with the edit line keeping
// the focus throughout.
TEST(CellEditorTest, RepeatedEnterAndTabWalkTheSheetAndKeepTheCursorInView) {
  EditingFixture f;
  f.text1.setFocus();
  for (int i = 0; i < 80; ++i) QTest::keyClick(&f.text1, Qt::Key_Return);
  EXPECT_EQ(f.grid.Row(), 56);
  EXPECT_EQ(f.grid.Col(), 1);
  // The current row is on screen.
  const QRect cell = f.grid.cellRect(56, 1);
  // Intersecting the viewport's geometry with the cell's rectangle shows that the grid scrolled
  // along with the cursor.
  EXPECT_TRUE(f.grid.viewport()->geometry().intersects(cell));
  for (int i = 0; i < 40; ++i) QTest::keyClick(&f.text1, Qt::Key_Tab);
  EXPECT_EQ(f.grid.Col(), 26);
  EXPECT_TRUE(f.text1.hasFocus());
}

// ----- events, aFlag and snapshots -----

TEST(CellEditorTest, TypingThenClickingAnotherCellTakesExactlyOneCellSnapshot) {
  // Typing writes each character into the cell at once and sets aFlag to 1, but the snapshot waits
  // until the cursor leaves the cell. It is then taken exactly once, with kind 8, while the cursor
  // is still on (2,2) and cellTextBefore still holds "old".
  EditingFixture f;
  f.grid.setTextMatrix(2, 2, u"old");
  f.go(2, 2);
  // What the snapshot sees: the cell it is taken for and the text that cell held.
  QString seen;
  // Replaces the fixture's recorder with one that also captures the cursor and cellTextBefore at
  // the moment the snapshot runs.
  f.editor.setSnapshotFunction([&](MainWindow& w, int kind) {
    f.snapshots.push_back(kind);
    seen = QStringLiteral("(%1,%2) %3")
               .arg(w.MSFlexGrid1().Row())
               .arg(w.MSFlexGrid1().Col())
               .arg(w.state().cellTextBefore);
    return Status::Done;
  });
  f.text1.setFocus();
  // end(false) puts the caret after "old" without selecting anything, so "er" is appended rather
  // than replacing a selection.
  f.text1.end(false);
  QTest::keyClicks(&f.text1, QStringLiteral("er"));
  EXPECT_EQ(f.grid.TextMatrix(2, 2), QStringLiteral("older"));  // written at once
  EXPECT_EQ(f.window->state().aFlag(), 1);
  EXPECT_TRUE(f.snapshots.empty());

  const QRect target = f.grid.cellRect(6, 4);
  // cellRect is in the grid's coordinates while mouse events go to the viewport, so the viewport's
  // offset is subtracted.
  QTest::mouseClick(f.grid.viewport(), Qt::LeftButton, {},
                    target.center() - f.grid.viewport()->pos());
  EXPECT_EQ(f.grid.Row(), 6);
  EXPECT_EQ(f.grid.Col(), 4);
  EXPECT_EQ(f.snapshots, std::vector<int>{8});
  EXPECT_EQ(seen, QStringLiteral("(2,2) old"));
  // After the move, cellTextBefore holds the new cell's text, ready for the next comparison.
  EXPECT_EQ(f.window->state().cellTextBefore, f.grid.TextMatrix(6, 4));
  EXPECT_EQ(f.grid.TextMatrix(2, 2), QStringLiteral("older"));
}

// From (1,1) the edit line's Down, Right, Up, Return and Tab lead through (2,1), (2,2), (1,2) and
// (2,2) to (2,3); Right moves at once because Down left the caret at the end of "two". No text
// changes on the way, so aFlag stays 0 and no snapshot is taken.
TEST(CellEditorTest, MovingWithoutTypingTakesNoSnapshotAndLeavesAFlag) {
  EditingFixture f;
  // Starting elsewhere makes the later go(1,1) a real change of cell.
  f.go(9, 9);
  f.grid.setTextMatrix(1, 1, u"one");
  f.grid.setTextMatrix(2, 1, u"two");
  f.grid.setTextMatrix(2, 2, u"");
  f.go(1, 1);
  f.text1.setFocus();
  for (Qt::Key key : {Qt::Key_Down, Qt::Key_Right, Qt::Key_Up, Qt::Key_Return, Qt::Key_Tab})
    QTest::keyClick(&f.text1, key);
  f.grid.setFocus();
  for (Qt::Key key : {Qt::Key_Down, Qt::Key_Left, Qt::Key_Up}) QTest::keyClick(&f.grid, key);
  EXPECT_TRUE(f.snapshots.empty());
  EXPECT_EQ(f.window->state().aFlag(), 0);
  EXPECT_EQ(f.grid.TextMatrix(1, 1), QStringLiteral("one"));
  EXPECT_EQ(f.grid.TextMatrix(2, 1), QStringLiteral("two"));
}

// aFlag records that a key edited the text, yet no snapshot is expected, because the cell again
// holds "same" when the cursor leaves it.
TEST(CellEditorTest, TypingAndDeletingAgainSetsAFlagButTakesNoSnapshot) {
  EditingFixture f;
  f.grid.setTextMatrix(3, 3, u"same");
  f.go(3, 3);
  f.text1.setFocus();
  f.text1.end(false);
  QTest::keyClick(&f.text1, Qt::Key_X);
  QTest::keyClick(&f.text1, Qt::Key_Backspace);
  EXPECT_EQ(f.window->state().aFlag(), 1);
  QTest::keyClick(&f.text1, Qt::Key_Down);
  EXPECT_TRUE(f.snapshots.empty());
  EXPECT_EQ(f.grid.TextMatrix(3, 3), QStringLiteral("same"));
}

// After Esc the typed text stays in the cell and aFlag stays 1, so the grid's own Down move is the
// one that takes the kind 8 snapshot.
TEST(CellEditorTest, EscKeepsWhatWasTypedAndTheGridsMovesTakeTheSnapshot) {
  EditingFixture f;
  f.go(4, 2);
  f.text1.setFocus();
  QTest::keyClicks(&f.text1, QStringLiteral("typed"));
  QTest::keyClick(&f.text1, Qt::Key_Escape);
  EXPECT_TRUE(f.grid.hasFocus());
  EXPECT_EQ(f.grid.TextMatrix(4, 2), QStringLiteral("typed"));
  EXPECT_EQ(f.window->state().aFlag(), 1);
  // Characters typed on the grid edit nothing; Enter takes the user back to the edit line.
  QTest::keyClicks(&f.grid, QStringLiteral("zz"));
  EXPECT_EQ(f.grid.TextMatrix(4, 2), QStringLiteral("typed"));
  EXPECT_EQ(f.text1.text(), QStringLiteral("typed"));
  QTest::keyClick(&f.grid, Qt::Key_Down);
  EXPECT_EQ(f.snapshots, std::vector<int>{8});
  QTest::keyClick(&f.grid, Qt::Key_Return);
  EXPECT_TRUE(f.text1.hasFocus());
  EXPECT_EQ(f.grid.Row(), 5);  // Enter on the grid does not move
}

// Enter from (4,5) to (5,5) must log LeaveCell while still on (4,5), then EnterCell with
// cellTextBefore already "next", then the edit line's textChanged, then RowColChange with the edit
// line showing "next". All of this happens inside the key press, before the whole text is
// selected.
TEST(CellEditorTest, CellEventsRunInsideTheKeyBeforeTheCaretIsSet) {
  EditingFixture f;
  f.grid.setTextMatrix(5, 5, u"next");
  f.go(4, 5);
  QStringList log;
  auto at = [&f] { return QStringLiteral("%1,%2").arg(f.grid.Row()).arg(f.grid.Col()); };
  QObject::connect(&f.grid, &GridControl::LeaveCell,
                   [&] { log << QStringLiteral("leave ") + at(); });
  QObject::connect(&f.grid, &GridControl::EnterCell, [&] {
    log << QStringLiteral("enter ") + at() + QStringLiteral(" before=") +
               f.window->state().cellTextBefore;
  });
  QObject::connect(&f.grid, &GridControl::RowColChange, [&] {
    log << QStringLiteral("change ") + at() + QStringLiteral(" text1=") + f.text1.text();
  });
  QObject::connect(&f.text1, &QLineEdit::textChanged,
                   [&](const QString& t) { log << QStringLiteral("text ") + t; });
  f.text1.setFocus();
  QTest::keyClick(&f.text1, Qt::Key_Return);
  // The grid's handlers are connected first, so each entry sees their work done.
  EXPECT_EQ(log,
            (QStringList{QStringLiteral("leave 4,5"), QStringLiteral("enter 5,5 before=next"),
                         QStringLiteral("text next"), QStringLiteral("change 5,5 text1=next")}));
  EXPECT_EQ(f.text1.selectedText(), QStringLiteral("next"));
  // Loading the new cell's text into the edit line does not count as typing.
  EXPECT_EQ(f.window->state().aFlag(), 0);
}

// The edit line's Base colour follows the focus: one colour while it has the focus, white once the
// grid has it.
TEST(CellEditorTest, FocusColoursOfTheEditLine) {
  EditingFixture f;
  auto base = [&f] { return f.text1.palette().color(QPalette::Base); };
  f.text1.setFocus();
  EXPECT_EQ(base(), QColor(255, 255, 192));
  f.grid.setFocus();
  EXPECT_EQ(base(), QColor(255, 255, 255));
}

// ----- input methods -----

TEST(CellEditorTest, WhileComposingEnterAndArrowsBelongToTheInputMethod) {
  // While a composition is open, every navigation key is left to the input method, so the cursor
  // stays on (3,3) and the edit line keeps the focus. Only committed text reaches the cell: the
  // first commit writes it and sets aFlag, the second appends to it, and the next Enter moves down
  // and takes one snapshot of kind 8.
  EditingFixture f;
  f.go(3, 3);
  f.text1.setFocus();
  f.compose(f.text1, QStringLiteral("にほん"));
  for (Qt::Key key : {Qt::Key_Return, Qt::Key_Down, Qt::Key_Up, Qt::Key_Left, Qt::Key_Right,
                      Qt::Key_Tab, Qt::Key_Escape}) {
    QTest::keyClick(&f.text1, key);
    EXPECT_EQ(f.grid.Row(), 3) << key;
    EXPECT_EQ(f.grid.Col(), 3) << key;
  }
  EXPECT_TRUE(f.text1.hasFocus());
  EXPECT_EQ(f.grid.TextMatrix(3, 3), QString());  // the composition is not the cell's yet
  f.commit(f.text1, QStringLiteral("日本"));
  EXPECT_EQ(f.grid.TextMatrix(3, 3), QStringLiteral("日本"));
  EXPECT_EQ(f.window->state().aFlag(), 1);
  f.commit(f.text1, QStringLiteral("語"));
  QTest::keyClick(&f.text1, Qt::Key_Return);
  EXPECT_EQ(f.grid.Row(), 4);
  EXPECT_EQ(f.grid.TextMatrix(3, 3), QStringLiteral("日本語"));
  EXPECT_EQ(f.snapshots, std::vector<int>{8});
}

// ----- texts the one-line editor cannot show as they are -----

TEST(CellEditorTest, CellTextsWithLineBreaksAndLongTextsComeBackUnchanged) {
  // Cells holding text the edit line cannot show as typed must pass unchanged through key moves in
  // the edit line and on the grid, with aFlag staying 0 and no snapshot taken.
  EditingFixture f;
  const QString multi = QStringLiteral("一行目\r\n二行目\nthree\rfour\n");
  // 70011 characters, more than QLineEdit's default maximum length of 32767.
  const QString longText = QString(70000, u'x') + u'\n' + QString(10, u'y');
  // The explicit length of 5 keeps the NUL and the "c" after it; without the length the string
  // would end at the NUL.
  const QString tabbed = QString::fromUtf16(u"a\tb\0c", 5);
  f.grid.setTextMatrix(2, 2, multi);
  f.grid.setTextMatrix(3, 2, longText);
  f.grid.setTextMatrix(4, 2, tabbed);
  f.go(1, 2);
  f.text1.setFocus();
  // From row 1 the four Downs visit rows 2, 3 and 4, the Ups walk back, and the grid's Downs pass
  // over them once more.
  for (int i = 0; i < 4; ++i) QTest::keyClick(&f.text1, Qt::Key_Down);
  for (int i = 0; i < 4; ++i) QTest::keyClick(&f.text1, Qt::Key_Up);
  f.grid.setFocus();
  for (int i = 0; i < 4; ++i) QTest::keyClick(&f.grid, Qt::Key_Down);
  EXPECT_EQ(f.grid.TextMatrix(2, 2), multi);
  EXPECT_EQ(f.grid.TextMatrix(3, 2), longText);
  EXPECT_EQ(f.grid.TextMatrix(4, 2), tabbed);
  EXPECT_EQ(f.window->state().aFlag(), 0);
  EXPECT_TRUE(f.snapshots.empty());

  // Shown whole, with the lines in the tooltip; typing keeps the breaks where they were.
  f.go(2, 2);
  EXPECT_EQ(f.text1.text(), multi);
  // The tooltip shows each of CR LF, LF and CR as one line break.
  EXPECT_TRUE(f.text1.toolTip().contains(QStringLiteral("一行目\n二行目\nthree\nfour")));
  f.text1.setFocus();
  f.text1.end(false);
  QTest::keyClick(&f.text1, Qt::Key_Z);
  // The z goes after the final line break, and the breaks inside the text stay where they were.
  EXPECT_EQ(f.grid.TextMatrix(2, 2), multi + u'z');
  f.go(1, 1);
  EXPECT_TRUE(f.text1.toolTip().isEmpty());
}

// ----- the address box -----

TEST(CellEditorTest, AddressIsTheColumnLabelFollowedByTheRowLabel) {
  // Label1 must join the column header cell's text and the row header cell's text, as LabelHeaders
  // wrote them.
  EditingFixture f;
  f.grid.setCols(40);
  LabelHeaders(*f.window, 9);
  f.go(5, 28);
  EXPECT_EQ(f.window->Label1().text(), QStringLiteral("BB5"));
  // 120 % 56 is 8, so this goes to row 8 of column 27.
  f.go(120 % 56, 27);
  EXPECT_EQ(f.window->Label1().text(), QStringLiteral("AA8"));
  // Whatever the header cells hold is shown as it is.
  f.grid.setTextMatrix(0, 3, u"列 ");
  // With the row header empty, only the column label is left, trailing space included.
  f.grid.setTextMatrix(9, 0, u"");
  f.go(9, 3);
  EXPECT_EQ(f.window->Label1().text(), QStringLiteral("列 "));
}

// One call to CenteredFirstIndex: the index to centre, the sizes of all indexes, how many leading
// indexes are fixed, the grid's extent, and the first index expected.
struct CentreCase {
  const char* name;
  int current;
  std::vector<int> sizes;  // index 0 is the header
  int fixed;
  long long extent;
  int expected;
};

TEST(CellEditorTest, CenteredFirstIndex) {
  // Fifty columns, the header 500 wide and the rest 1000 each. With column 26 first, the header,
  // columns 26 to 29 and half of column 30 add up to 500 + 4000 + 500 = 5000, half of the 10000
  // extent; 26 is the expected value for column 30.
  std::vector<int> example(50, 1000);
  example[0] = 500;  // the worked example: a 10000-twip grid, header 500, columns 1000
  std::vector<int> wide = example;
  wide[30] = 12000;
  // The same sizes, but its case passes 2 fixed columns, so column 1 counts as fixed as well.
  std::vector<int> frozen = example;  // a second fixed column
  const std::vector<CentreCase> cases = {
      {"column 30 of the worked example", 30, example, 1, 10000, 26},
      {"column 5 lies inside the first screen", 5, example, 1, 10000, 1},
      {"column 9 is the first one to centre", 9, example, 1, 10000, 5},
      {"column 8 is still inside the first screen", 8, example, 1, 10000, 1},
      {"a column wider than the grid is its own first column", 30, wide, 1, 10000, 30},
      {"a walk that falls off the fixed columns", 10, example, 1, 30000, 1},
      {"with two fixed columns", 30, frozen, 2, 10000, 26},
      {"the last column", 49, example, 1, 10000, 45},
      {"a sheet narrower than the grid", 3, {500, 1000, 1000, 1000, 1000}, 1, 10000, 1},
  };
  for (const CentreCase& c : cases) {
    SCOPED_TRACE(c.name);
    const int count = static_cast<int>(c.sizes.size());
    // The size function uses at, so any index outside the vector throws instead of reading past
    // it.
    EXPECT_EQ(CenteredFirstIndex(c.current, c.fixed, count, c.extent,
                                 [&c](int i) { return c.sizes.at(static_cast<std::size_t>(i)); }),
              c.expected);
  }
  // Rows: a row taller than the grid is its own top row.
  std::vector<int> rows(100, 300);
  rows[40] = 9000;
  EXPECT_EQ(CenteredFirstIndex(40, 1, 100, 5000,
                               [&](int i) { return rows[static_cast<std::size_t>(i)]; }),
            40);
  // Expects std::out_of_range for an index equal to the count. The next check expects an exception
  // from the size function to reach the caller as it is.
  EXPECT_THROW(CenteredFirstIndex(50, 1, 50, 10000, [](int) { return 1000; }), std::out_of_range);
  EXPECT_THROW(CenteredFirstIndex(5, 1, 50, 10000,
                                  [](int) -> int { throw std::runtime_error("unreadable"); }),
               std::runtime_error);
}

// CenterOnCurrentCell computes the top row and left column for the cursor's cell. A click on the
// address label must scroll the grid to exactly those values and leave the cursor where it is.
TEST(CellEditorTest, ClickingTheAddressCentresTheCurrentCell) {
  EditingFixture f;
  f.grid.setCols(60);
  f.grid.setRows(400);
  LabelHeaders(*f.window, 9);
  f.grid.refresh();
  f.go(300, 45);
  // Scrolling back to the top-left first makes the click's scrolling visible in TopRow and
  // LeftCol.
  f.grid.setTopRow(1);
  f.grid.setLeftCol(1);
  int top = 0, left = 0;
  ASSERT_TRUE(CenterOnCurrentCell(*f.window, top, left));
  QTest::mouseClick(&f.window->Label1(), Qt::LeftButton);
  EXPECT_EQ(f.grid.TopRow(), top);
  EXPECT_EQ(f.grid.LeftCol(), left);
  // The cell is about in the middle: within one cell of the centre both ways.
  const QRect cell = f.grid.cellRect(300, 45);
  const QRect area = f.grid.viewport()->geometry();
  EXPECT_LE(std::abs(cell.center().x() - area.center().x()), cell.width());
  // The vertical check allows two cell heights; the horizontal one allows a single cell width.
  EXPECT_LE(std::abs(cell.center().y() - area.center().y()), cell.height() * 2);
  // Near the top-left corner the view goes all the way back; the cursor never moves.
  f.go(2, 2);
  QTest::mouseClick(&f.window->Label1(), Qt::LeftButton);
  EXPECT_EQ(f.grid.TopRow(), 1);
  EXPECT_EQ(f.grid.LeftCol(), 1);
  EXPECT_EQ(f.grid.Row(), 2);
  EXPECT_EQ(f.grid.Col(), 2);
}

}  // namespace
}  // namespace tavlo
