// Huge cells and wide sheets on the real window: a cell of megabytes is entered, edited and
// left without its text being cut; the address box shows long column labels readably; a file
// dropped on the edit line opens instead of being typed into the cell.
#include "app/clickable_label.h"
#include "app/sheet_model.h"
#include "editing_fixture.h"

#include <QDropEvent>
#include <QFile>
#include <QFontMetrics>
#include <QMimeData>
#include <QTemporaryDir>
#include <QUrl>

namespace tavlo {
namespace {

using testing::EditingFixture;

// Ten megabytes of text with line breaks, digits and a character outside the BMP right at
// the edge of what the edit line shows.
QString hugeText() {
  QString text;
  const QString piece = QStringLiteral("abc 123,\"x\"\r\n日本語 ");
  text.reserve(10 * 1024 * 1024);
  while (text.size() < 10 * 1024 * 1024) text += piece;
  text.insert(CellLineEdit::kShownLimit - 1, QStringLiteral("\U0001F600"));
  return text;
}

TEST(HugeCellTest, EnteredEditedAndLeftItsTextStaysWhole) {
  EditingFixture f;
  const QString huge = hugeText();
  f.grid.setTextMatrix(2, 2, huge);
  f.go(2, 2);
  EXPECT_EQ(f.text1.text(), huge);
  EXPECT_GT(f.text1.hiddenLength(), 0);
  EXPECT_LE(f.text1.displayText().size(), CellLineEdit::kShownLimit);
  EXPECT_FALSE(f.text1.displayText().back().isHighSurrogate());
  EXPECT_TRUE(f.text1.toolTip().contains(QStringLiteral("そのまま保たれます")));
  EXPECT_EQ(f.window->state().aFlag(), 0);
  f.grid.viewport()->repaint();

  // Left without typing: no change, no snapshot.
  f.go(3, 2);
  f.go(2, 2);
  EXPECT_EQ(f.grid.TextMatrix(2, 2), huge);
  EXPECT_TRUE(f.snapshots.empty());
  EXPECT_EQ(f.window->state().aFlag(), 0);

  // Typed at its beginning: the rest follows unchanged.
  f.text1.setFocus();
  f.text1.setCursorPosition(0);
  QTest::keyClicks(&f.text1, QStringLiteral("Z"));
  EXPECT_EQ(f.grid.TextMatrix(2, 2), u'Z' + huge);
  EXPECT_EQ(f.window->state().aFlag(), 1);
  f.go(3, 2);
  EXPECT_EQ(f.snapshots, std::vector<int>{8});
  EXPECT_EQ(f.grid.TextMatrix(2, 2), u'Z' + huge);

  // A short text after it leaves nothing of the long one behind.
  f.grid.setTextMatrix(3, 2, u"short");
  f.go(3, 3);
  f.go(3, 2);
  EXPECT_EQ(f.text1.text(), QStringLiteral("short"));
  EXPECT_EQ(f.text1.hiddenLength(), 0);
  EXPECT_FALSE(f.text1.toolTip().contains(QStringLiteral("そのまま保たれます")));
}

// Column 300 is N written twelve times: too long for the address box, it reads "N×12 5"; the
// text always fits the box whole.
TEST(AddressBoxTest, LongColumnLabelsAreShortenedNeverCut) {
  EditingFixture f;
  f.grid.setCols(16386);
  f.grid.setRows(1'048'578);
  LabelHeaders(*f.window, 9);
  ClickableLabel& box = f.window->Label1();
  auto fitsWhole = [&box] {
    return QFontMetrics(box.font()).horizontalAdvance(box.text()) <= box.contentsRect().width();
  };
  f.go(5, 2);
  EXPECT_EQ(box.text(), QStringLiteral("B5"));
  const QFont designed = box.font();
  f.go(5, 300);
  EXPECT_EQ(box.text(), QStringLiteral("N×12 5"));
  EXPECT_TRUE(fitsWhole());
  f.go(1'048'576, 16384);
  EXPECT_EQ(box.text(), QStringLiteral("D×631 1048576"));
  EXPECT_TRUE(fitsWhole());
  f.go(5, 2);
  EXPECT_EQ(box.text(), QStringLiteral("B5"));
  EXPECT_EQ(box.font(), designed);
}

// A file manager's drop on the edit line carries the file's address as text as well; the
// file opens as on the grid and the cell is left alone. (Synthesised: no X test tool can
// drop files.)
TEST(DropTest, CsvFileDroppedOnTheEditLineOpens) {
  EditingFixture f;
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("dropped.csv"));
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("x,y\r\n");
  file.close();
  f.go(4, 4);
  QMimeData data;
  data.setUrls({QUrl::fromLocalFile(path)});
  data.setText(QUrl::fromLocalFile(path).toString());
  const QPoint at = f.text1.rect().center();
  QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&f.text1, &enter);
  EXPECT_TRUE(enter.isAccepted());
  QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&f.text1, &drop);
  EXPECT_EQ(f.window->state().currentFilePath(), path);
  EXPECT_EQ(f.grid.TextMatrix(1, 1), QStringLiteral("x"));
  EXPECT_EQ(f.grid.TextMatrix(1, 2), QStringLiteral("y"));
  EXPECT_FALSE(f.text1.text().contains(QStringLiteral("file:")));

  // Plain text still drops into the edit line as text.
  QMimeData words;
  words.setText(QStringLiteral("typed by drop"));
  QDragEnterEvent textEnter(at, Qt::CopyAction, &words, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&f.text1, &textEnter);
  EXPECT_TRUE(textEnter.isAccepted());
}

}  // namespace
}  // namespace tavlo
