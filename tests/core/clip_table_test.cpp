/*
 * Tests for ClipTable, which splits clipboard text into rows of cells, and for AppendClipCell,
 * which writes one cell in the quoted form. How the text is split depends on its ClipOrigin: cells
 * copied by this program are read with quoting, while other text is split as it stands, with
 * quotes kept as plain characters.
 */
#include "core/clip_table.h"

#include <gtest/gtest.h>

#include <vector>

namespace tavlo {
namespace {

// Copies every row's cells into owned strings, so that whole tables can be compared with
// EXPECT_EQ.
std::vector<std::vector<QString>> rowsOf(const ClipTable& table) {
  std::vector<std::vector<QString>> rows;
  for (long long i = 0; i < table.rowCount(); ++i) {
    std::vector<QString> row;
    for (const QStringView cell : table.cells(i)) row.push_back(cell.toString());
    rows.push_back(std::move(row));
  }
  return rows;
}

using Rows = std::vector<std::vector<QString>>;

// Cells written as a block read back as the same cells, whatever they hold.
TEST(ClipTableTest, BlocksReadBackCellForCell) {
  const std::vector<Rows> blocks = {
      {{u"a"_qs, u"b"_qs}, {u"c"_qs, u""_qs}},
      {{u"line one\r\nline two"_qs, u"cr\ronly"_qs, u"lf\nonly"_qs}},
      {{u"tab\there"_qs, u"\"quoted\""_qs, u"mid\"quote"_qs, u"\""_qs}},
      {{u"\r\n"_qs}, {u""_qs}, {u"\"\t\""_qs}},
      {{u" \u3000 "_qs, u"end\r"_qs}},
      {{u""_qs}},
  };
  // Each block is written with tabs between cells and CRLF after every row, then parsed back as
  // this program's cells.
  for (const Rows& block : blocks) {
    QString text;
    for (const auto& row : block) {
      for (std::size_t c = 0; c < row.size(); ++c) {
        if (c > 0) text += u'\t';
        AppendClipCell(text, row[c]);
      }
      text += u"\r\n"_qs;
    }
    const ClipTable table(text, ClipOrigin::ThisProgramCells);
    EXPECT_EQ(rowsOf(table), block) << text.toStdString();
    EXPECT_EQ(table.colsLessOne() + 1, static_cast<int>(block.front().size()));
    // The length leaves out the last row's closing CRLF, two characters.
    EXPECT_EQ(table.length(), text.size() - 2);
  }
}

TEST(ClipTableTest, QuotesOnlyWhereACellNeedsThem) {
  QString text;
  for (const char16_t* cell : {u"plain", u"a\"b", u" lead", u"\"x", u"a\nb", u"a\tb"}) {
    AppendClipCell(text, QString::fromUtf16(cell));
    text += u'|';
  }
  // A quote inside a cell or a leading space is left as it is; a leading quote, a line feed or a
  // tab makes the cell quoted, with inner quotes doubled.
  EXPECT_EQ(text, u"plain|a\"b| lead|\"\"\"x\"|\"a\nb\"|\"a\tb\"|"_qs);
}

// Plain text follows the normalisation rules; quotes are characters there.
TEST(ClipTableTest, PlainTextsAreNormalisedAndSplitAsTheyStand) {
  struct Case {
    QString text;
    ClipOrigin origin;
    Rows rows;
  };
  // For other programs' text a lone LF ends a row only when no CRLF appears; with a CRLF present
  // it stays inside the cell. A final CRLF adds no empty row, and an empty text still gives one
  // empty cell.
  const std::vector<Case> cases = {
      {u"a\tb\nc"_qs, ClipOrigin::OtherProgram, {{u"a"_qs, u"b"_qs}, {u"c"_qs}}},
      {u"a\nb\r\nc"_qs, ClipOrigin::OtherProgram, {{u"a\nb"_qs}, {u"c"_qs}}},
      {u"a\nb"_qs, ClipOrigin::ThisProgram, {{u"a\nb"_qs}}},
      {u"\"q\tr\"\r\n"_qs, ClipOrigin::ThisProgram, {{u"\"q"_qs, u"r\""_qs}}},
      {u"x \u3000 y"_qs, ClipOrigin::OtherProgram, {{u"x"_qs, u"y"_qs}}},
      {u""_qs, ClipOrigin::OtherProgram, {{u""_qs}}},
  };
  for (const Case& c : cases) {
    const ClipTable table(c.text, c.origin);
    EXPECT_EQ(rowsOf(table), c.rows) << c.text.toStdString();
  }
}

// Text that only claims to be a block still reads without harm: an open quote runs to the end.
TEST(ClipTableTest, MalformedBlocksReadToTheEnd) {
  const ClipTable open(u"a\t\"b\r\nc\r\n"_qs, ClipOrigin::ThisProgramCells);
  EXPECT_EQ(rowsOf(open), (Rows{{u"a"_qs, u"b\r\nc\r\n"_qs}}));
  // The text after a closing quote joins the cell, giving "ab", and a bare LF still ends the row.
  const ClipTable after(u"\"a\"b\tc\nd"_qs, ClipOrigin::ThisProgramCells);
  EXPECT_EQ(rowsOf(after), (Rows{{u"ab"_qs, u"c"_qs}, {u"d"_qs}}));
  const ClipTable empty(QString(), ClipOrigin::ThisProgramCells);
  EXPECT_EQ(rowsOf(empty), (Rows{{u""_qs}}));
}

}  // namespace
}  // namespace tavlo
