/*
 * Tests the snapshot file codec on its own: escaping of values, the lines of size runs, cell lines
 * and number lines read through SnapshotReader. The encoded helper runs AppendSnapshotValue into a
 * fresh string, so each case compares exact bytes. Every encoded case is also read back through
 * UnescapeSnapshotValue to prove the round trip.
 */
#include "commands/undo_file.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace tavlo {
namespace {

std::string encoded(const QString& text) {
  std::string out;
  AppendSnapshotValue(out, text);
  return out;
}

// Only comma, percent, CR and LF become %XX escapes, while quotes, blanks and other text pass
// through as UTF-8. Unpaired surrogates, which UTF-8 cannot carry, become %uXXXX.
TEST(UndoFileTest, ValuesAreEscapedOnlyWhereALineWouldBreak) {
  struct Case {
    QString text;
    std::string bytes;
  };
  const Case cases[] = {
      {QStringLiteral("a,b"), "a%2Cb"},
      {QStringLiteral("50%"), "50%25"},
      {QStringLiteral("x\r\ny"), "x%0D%0Ay"},
      {QStringLiteral("  \"quoted\" "), "  \"quoted\" "},
      {QStringLiteral("é日😀"), "\xC3\xA9\xE6\x97\xA5\xF0\x9F\x98\x80"},
      {QString(QChar(0xDC00)) + QChar(0xD800), "%uDC00%uD800"},
      // A CR alone and a byte no encoding could read (an escape) come back as they were.
      {QStringLiteral("a\rb") + QChar(0xDC82), "a%0Db%uDC82"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    EXPECT_EQ(encoded(c.text), c.bytes);
    EXPECT_EQ(UnescapeSnapshotValue(
                  QString::fromUtf8(c.bytes.data(), static_cast<qsizetype>(c.bytes.size()))),
              c.text);
  }
}

// A percent sign without a complete escape after it stays literal; for example, %u12 has too few
// digits.
TEST(UndoFileTest, UnknownEscapesStayAsWritten) {
  for (const QString& text : {QStringLiteral("%"), QStringLiteral("%zz"), QStringLiteral("%u12"),
                              QStringLiteral("100%u")})
    EXPECT_EQ(UnescapeSnapshotValue(text), text);
}

// Equal neighbours share one line as size*count, so two 275s become 275*2. On reading, an empty
// line gives a run of one 0 size, abc*x reads as size 0 once, and 12*0 still yields a single 12.
TEST(UndoFileTest, EqualSizesInARunShareOneLine) {
  std::string out;
  AppendSizeRuns(out, std::vector<int>{275, 275, 400, 0, 0, 0, 275});
  EXPECT_EQ(out, "275*2\r\n400\r\n0*3\r\n275\r\n");
  SnapshotReader in(QString::fromStdString(out) + QStringLiteral("\r\nabc*x\r\n12*0"));
  std::vector<std::pair<std::optional<int>, int>> runs;
  while (const auto run = in.nextSizeRun()) runs.emplace_back(run->size, run->count);
  const std::vector<std::pair<std::optional<int>, int>> expected = {
      {275, 2}, {400, 1}, {0, 3}, {275, 1}, {0, 1}, {0, 1}, {12, 1}};
  EXPECT_EQ(runs, expected);
}

// A bare LF also ends a line, so the CRLF after it is an empty line with no cells. Empty values
// between commas come back empty. A limit of 2 drops z, and at the end of input nextCells returns
// false.
TEST(UndoFileTest, CellLinesEndEarlyAndIgnoreExtraValues) {
  SnapshotReader in(QStringLiteral("a,,b%2Cc\n\r\nx,y,z\r\n"));
  std::vector<QString> scratch;
  std::vector<QStringView> cells;
  auto texts = [&cells] {
    QStringList list;
    for (const QStringView cell : cells) list << cell.toString();
    return list;
  };
  ASSERT_TRUE(in.nextCells(5, scratch, cells));
  EXPECT_EQ(texts(), QStringList({QStringLiteral("a"), QString(), QStringLiteral("b,c")}));
  ASSERT_TRUE(in.nextCells(5, scratch, cells));
  EXPECT_TRUE(cells.empty());
  ASSERT_TRUE(in.nextCells(2, scratch, cells));
  EXPECT_EQ(texts(), QStringList({QStringLiteral("x"), QStringLiteral("y")}));
  EXPECT_FALSE(in.nextCells(2, scratch, cells));
  EXPECT_EQ(in.nextInt(), std::nullopt);
}

// nextInt trims blanks, reads an empty line as 0 and takes the leading 12 of 12kg. Halves round to
// even, so 2.5 gives 2 and 3.5 gives 4. A value beyond int and the end of input both give nullopt.
TEST(UndoFileTest, NumbersReadAsLeadingNumbers) {
  SnapshotReader in(QStringLiteral(" 9 \r\n\r\n12kg\r\n2.5\r\n3.5\r\n99999999999\r\n"));
  const std::vector<std::optional<int>> expected = {9, 0, 12, 2, 4, std::nullopt, std::nullopt};
  std::vector<std::optional<int>> got;
  for (std::size_t i = 0; i < expected.size(); ++i) got.push_back(in.nextInt());
  EXPECT_EQ(got, expected);
}

}  // namespace
}  // namespace tavlo
