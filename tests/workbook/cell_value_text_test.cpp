/*
 * Covers the helpers the workbook reader leans on: writing a double as the shortest text that
 * reads back to it, parsing stored number texts strictly, showing ISO dates and durations as the
 * sheet stores them, decoding xlsx escapes, and resolving package part paths. It also covers
 * SheetCells, where set() only gathers cells and finish() puts them into rows under a byte budget.
 * A maintainer must keep that order in mind: text() is read after finish(), while textSoFar() sees
 * what is gathered but not yet finished. TextPool hands out Text handles that cells share.
 */
#include "workbook/cell_value_text.h"

#include "workbook/package_paths.h"
#include "workbook/sheet_cells.h"
#include "workbook/text_pool.h"
#include "workbook/xlsx_reader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace tavlo {
namespace {

// Plain notation holds up to 1e20 and E notation starts at 1e21. Negative zero shows as "0".
// 123456789012345678 has no exact double, and the shortest digits that read back to the nearest
// one are 12345678901234568, padded with one zero.
TEST(NumberTextTest, ShortestRoundTripInPlainNotation) {
  const struct {
    double value;
    const char16_t* text;
  } cases[] = {
      {0.1, u"0.1"},
      {81022745596535296.0, u"81022745596535296"},
      {1e20, u"100000000000000000000"},
      {1e21, u"1E+21"},
      {1e300, u"1E+300"},
      {-12.5, u"-12.5"},
      {-0.0, u"0"},
      {3.0 + 0.1, u"3.1"},
      {0.1 + 0.2, u"0.30000000000000004"},
      {1e-9, u"0.000000001"},
      {1.5e-10, u"1.5E-10"},
      {123456789012345678.0, u"123456789012345680"},
      {std::numeric_limits<double>::max(), u"1.7976931348623157E+308"},
      {std::numeric_limits<double>::denorm_min(), u"5E-324"},
  };
  // Streaming c.value names the failing case in the test output.
  for (const auto& c : cases) EXPECT_EQ(NumberText(c.value), QString::fromUtf16(c.text)) << c.value;
}

// Surrounding white space is trimmed and a leading plus is taken. Trailing units, the empty text,
// a value beyond double range, "nan" and full-width digits all give nullopt.
TEST(NumberTextTest, ParsesStoredNumbersStrictly) {
  EXPECT_EQ(ParseStoredNumber(u" 12 "), 12.0);
  // Digits beyond double precision read as the same double as 0.001.
  EXPECT_EQ(ParseStoredNumber(u"1.0000000000000001E-3"), 0.001);
  EXPECT_EQ(ParseStoredNumber(u"+5"), 5.0);
  EXPECT_EQ(ParseStoredNumber(u"12kg"), std::nullopt);
  EXPECT_EQ(ParseStoredNumber(u""), std::nullopt);
  EXPECT_EQ(ParseStoredNumber(u"1e999"), std::nullopt);
  EXPECT_EQ(ParseStoredNumber(u"nan"), std::nullopt);
  EXPECT_EQ(ParseStoredNumber(u"１２"), std::nullopt);
  // The same read over UTF-8 bytes, white space beyond ASCII included.
  EXPECT_EQ(ParseStoredNumber(std::string_view(" 12\t")), 12.0);
  EXPECT_EQ(ParseStoredNumber(std::string_view("\xE3\x80\x80"
                                               "7")),
            7.0);
  EXPECT_EQ(ParseStoredNumber(std::string_view("+5")), 5.0);
  EXPECT_EQ(ParseStoredNumber(std::string_view("\xEF\xBC\x91")), std::nullopt);
  EXPECT_EQ(ParseStoredNumber(std::string_view("1e999")), std::nullopt);
}

// A stored number taken as it is must be exactly what reading and writing it would give.
TEST(NumberTextTest, StoredNumbersTakenAsTheyAre) {
  // These texts are taken as they stand.
  for (const char* text : {"0", "7", "-12", "123456789012345", "3.25", "-0.5", "0.000000001",
                           "0.0000000099", "99999999999999.9", "0.1"})
    EXPECT_TRUE(IsNumberText(text)) << text;
  // These are refused even where they would parse: a negative zero, leading zeros, a trailing
  // fraction zero, a bare point, a sign, an exponent, a space, a comma, the empty text, and some
  // texts with many digits.
  for (const char* text : {"-0", "007", "1.50", "1.", ".5", "+5", "1e5", " 1", "0.0000000001",
                           "1234567890123456", "0.30000000000000004", "1,5", ""})
    EXPECT_FALSE(IsNumberText(text)) << text;
  // Many numbers written the ways workbooks write them.
  std::uint64_t state = 12345;
  // A fixed seed and a fixed multiply-add step give the same 100,000 values on every run.
  for (int i = 0; i < 100'000; ++i) {
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    // The top five bits give 0 to 31, so the magnitude runs from 1e-12 to 1e19.
    const double magnitude = std::pow(10.0, static_cast<int>(state >> 59) - 12);
    // The top 53 bits over 9007199254740992 give a fraction below one, which scales the magnitude.
    const double value = static_cast<double>(state >> 11) / 9007199254740992.0 * magnitude;
    for (const char format : {'g', 'f'})
      for (const int precision : {3, 9, 15, 17}) {
        // Odd i makes the value negative. The 'g' and 'f' formats at several precisions imitate
        // the different ways writers store numbers.
        const QByteArray text = QByteArray::number(i % 2 ? -value : value, format, precision);
        const std::string_view stored(text.constData(), static_cast<std::size_t>(text.size()));
        // Only texts IsNumberText accepts are held to the rule: NumberText of the parsed value
        // must give back the very same text. ASSERT stops at the first miss instead of flooding
        // the output.
        if (IsNumberText(stored)) {
          ASSERT_EQ(NumberText(*ParseStoredNumber(stored)), QString::fromLatin1(text));
        }
      }
  }
}

// Fractional seconds round (29.6 becomes 30) and midnight drops the time. The day 1899-12-30 shows
// only its time, and text that doesn't parse comes back unchanged.
TEST(IsoTextTest, IsoTextsAsStored) {
  EXPECT_EQ(IsoDateTimeText(u"2024-03-01"), QStringLiteral("2024/03/01"));
  EXPECT_EQ(IsoDateTimeText(u"2024-03-01T13:45:29.6"), QStringLiteral("2024/03/01 13:45:30"));
  EXPECT_EQ(IsoDateTimeText(u"2024-03-01T00:00:00"), QStringLiteral("2024/03/01"));
  EXPECT_EQ(IsoDateTimeText(u"1899-12-30T08:05:00"), QStringLiteral("8:05:00"));
  EXPECT_EQ(IsoDateTimeText(u"いつか"), QStringLiteral("いつか"));
  // In durations, days fold into hours (P1DT2H gives 26), 0.6 s rounds up to a second, and the
  // sign is kept. Malformed forms such as "PT" or an hour before the T come back as written.
  EXPECT_EQ(IsoDurationText(u"PT13H45M30S"), QStringLiteral("13:45:30"));
  EXPECT_EQ(IsoDurationText(u"P1DT2H"), QStringLiteral("26:00:00"));
  EXPECT_EQ(IsoDurationText(u"PT0.6S"), QStringLiteral("0:00:01"));
  EXPECT_EQ(IsoDurationText(u"-PT1H"), QStringLiteral("-1:00:00"));
  EXPECT_EQ(IsoDurationText(u"PT"), QStringLiteral("PT"));
  EXPECT_EQ(IsoDurationText(u"P1H"), QStringLiteral("P1H"));
  // As serial day numbers of the 1900 system, its 29 February 1900 counted.
  EXPECT_EQ(IsoSerialNumber(u"1900-01-01"), 1.0);
  // March 1900 starts at 61, not 60, because the counted 29 February takes day 60.
  EXPECT_EQ(IsoSerialNumber(u"1900-03-01"), 61.0);
  // Noon adds half a day to 36525.
  EXPECT_EQ(IsoSerialNumber(u"1999-12-31T12:00:00"), 36525.5);
  // A date before day 1 gives no serial.
  EXPECT_EQ(IsoSerialNumber(u"1899-12-30"), std::nullopt);
  EXPECT_EQ(IsoSerialNumber(u"いつか"), std::nullopt);
  // 36 hours are 1.5 days.
  EXPECT_EQ(IsoDurationDays(u"PT36H"), 1.5);
  EXPECT_EQ(IsoDurationDays(u"P1H"), std::nullopt);
}

// A _xHHHH_ with four hex digits becomes that code unit. The underscore from _x005F_ is not
// scanned again, so the x0041_ after it stays literal. Two escapes side by side both decode, and
// malformed or cut-off ones stay as written.
TEST(XlsxEscapesTest, DecodesEscapesOnce) {
  EXPECT_EQ(DecodeXlsxEscapes(u"a_x000D_b"), QStringLiteral("a\rb"));
  EXPECT_EQ(DecodeXlsxEscapes(u"_x005F_x0041_"), QStringLiteral("_x0041_"));
  EXPECT_EQ(DecodeXlsxEscapes(u"_x0041__x0042_"), QStringLiteral("AB"));
  EXPECT_EQ(DecodeXlsxEscapes(u"_x00G1_ _x12_ _x"), QStringLiteral("_x00G1_ _x12_ _x"));
}

// A relative target joins the base folder, while a leading slash starts from the package root. "."
// and ".." segments resolve and %20 decodes. A ".." above the root is dropped.
TEST(PackagePathsTest, ResolvesRelativeAndAbsoluteTargets) {
  EXPECT_EQ(ResolvePartTarget(QStringLiteral("xl/"), QStringLiteral("worksheets/sheet1.xml")),
            QStringLiteral("xl/worksheets/sheet1.xml"));
  EXPECT_EQ(ResolvePartTarget(QStringLiteral("xl/"), QStringLiteral("/xl/worksheets/sheet1.xml")),
            QStringLiteral("xl/worksheets/sheet1.xml"));
  EXPECT_EQ(ResolvePartTarget(QStringLiteral("xl/"), QStringLiteral("../xl/./a%20b.xml")),
            QStringLiteral("xl/a b.xml"));
  EXPECT_EQ(ResolvePartTarget(QString(), QStringLiteral("../../x.xml")), QStringLiteral("x.xml"));
  // The .rels part sits in a _rels folder beside the part it describes.
  EXPECT_EQ(RelationshipsPart(QStringLiteral("xl/workbook.xml")),
            QStringLiteral("xl/_rels/workbook.xml.rels"));
  EXPECT_EQ(RelationshipsPart(QStringLiteral("workbook.xml")),
            QStringLiteral("_rels/workbook.xml.rels"));
}

// rows() and cols() are one past the highest used index: row 2 gives 3 rows and column 5 gives 6
// columns. The later "D" replaces "d", so four cells remain: a, b, D and f.
TEST(SheetCellsTest, PutsCellsIntoTheStoreRowByRowWhateverTheOrder) {
  SheetCells table;
  table.set(2, 5, u"f");
  table.set(2, 1, u"b");
  table.set(2, 3, u"d");
  table.set(2, 3, u"D");
  table.set(0, 0, u"a");
  table.finish();
  EXPECT_EQ(table.rows(), 3);
  EXPECT_EQ(table.cols(), 6);
  EXPECT_EQ(table.cellCount(), 4);
  EXPECT_EQ(table.text(1, 0), QString());
  EXPECT_EQ(table.text(2, 1), QStringLiteral("b"));
  EXPECT_EQ(table.text(2, 3), QStringLiteral("D"));
  EXPECT_EQ(table.text(0, 0), QStringLiteral("a"));
  // A row given again is merged with what it holds; an empty text empties a cell.
  table.set(2, 5, QString());
  table.set(2, 0, u"z");
  table.finish();
  EXPECT_EQ(table.cols(), 4);
  EXPECT_EQ(table.text(2, 0), QStringLiteral("z"));
  EXPECT_EQ(table.text(2, 3), QStringLiteral("D"));
  EXPECT_EQ(table.cellCount(), 4);
  // Emptying all of row 2 leaves only row 0, so rows() and cellCount() both become 1.
  table.set(2, 0, QString());
  table.set(2, 1, QString());
  table.set(2, 3, QString());
  table.finish();
  EXPECT_EQ(table.rows(), 1);
  EXPECT_EQ(table.cellCount(), 1);
  // The store is laid out as the sheet holds it: one empty row and column beyond the data.
  const CellStore store = table.takeStore();
  EXPECT_EQ(store.rows(), 3);
  EXPECT_EQ(store.cols(), 3);
  EXPECT_EQ(store.text(1, 1), QStringLiteral("a"));
}

TEST(SheetCellsTest, EndsTheReadAtTheRowThatBreaksTheBudget) {
  // Room for the words and texts of two rows of ten one-letter cells, not three.
  SheetCost twoRows;
  twoRows.addRow(10, 10, 10);
  twoRows.addRow(10, 10, 10);
  // The limit is exactly the bytes of two such rows.
  SheetCells table(SheetCost(twoRows.bytes(), twoRows.emptyCellBytes()));
  const auto fill = [&table](int row) {
    for (int col = 0; col < 10; ++col) table.set(row, col, u"x");
  };
  fill(0);
  fill(1);
  EXPECT_NO_THROW(fill(2));  // the third row is only gathered
  try {
    // finish() throws SheetOverBudget with the cost it reached, above the limit, and a refusal
    // text for the user.
    table.finish();
    FAIL() << "the third row fits";
  } catch (const SheetOverBudget& over) {
    EXPECT_GT(over.cost.bytes(), twoRows.bytes());
    EXPECT_TRUE(over.cost.refusalText().startsWith(QStringLiteral("シートが大きすぎます")));
  }
  // After the refusal, the gathered rows can still be read through textSoFar(), and a row never
  // given is empty.
  EXPECT_EQ(table.textSoFar(1, 9), u"x");
  EXPECT_TRUE(table.textSoFar(3, 0).isEmpty());
}

// A pooled long text is charged when set() gives it to a cell, so 100 uses overrun a budget for 50
// before finish() is even called.
TEST(SheetCellsTest, LongPooledTextsAreCostedAsTheyComeAndStoredAtTheEnd) {
  // A shared text of 1,000 units shown by 100 cells; the budget has room for 50 of them.
  const QString longText(1000, u'x');
  SheetCost half;
  for (int row = 0; row < 50; ++row) half.addRow(1, 1, 1000);
  SheetCells tooBig(SheetCost(half.bytes(), half.emptyCellBytes()));
  const TextPool::Text refused = tooBig.pool().keep(longText);
  const auto fill = [&] {
    for (int row = 0; row < 100; ++row) tooBig.set(row, 0, refused);
  };
  EXPECT_THROW(fill(), SheetOverBudget);

  // With no budget given, all 100 uses fit.
  SheetCells cells;
  const TextPool::Text shared = cells.pool().keep(longText);
  for (int row = 0; row < 100; ++row) {
    cells.set(row, 0, shared);
    cells.set(row, 1, u"y");
  }
  // Given again out of order: the later text wins over the one waiting.
  cells.set(3, 0, u"own");
  EXPECT_EQ(cells.textSoFar(5, 0), longText);
  cells.finish();
  // 100 rows of two cells each give 200.
  EXPECT_EQ(cells.cellCount(), 200);
  EXPECT_EQ(cells.text(99, 0), longText);
  EXPECT_EQ(cells.text(3, 0), QStringLiteral("own"));
  EXPECT_EQ(cells.text(3, 1), QStringLiteral("y"));
  EXPECT_EQ(cells.rows(), 100);
  EXPECT_EQ(cells.cols(), 2);

  // A text far to the right waits too, with what its row holds before it.
  SheetCells wide;
  wide.set(0, 0, u"a");
  wide.set(0, 16383, u"z");
  wide.set(1, 5, u"b");
  EXPECT_EQ(wide.textSoFar(0, 16383), u"z");
  wide.finish();
  EXPECT_EQ(wide.cols(), 16384);
  EXPECT_EQ(wide.cellCount(), 3);
  EXPECT_EQ(wide.text(0, 0), QStringLiteral("a"));
  EXPECT_EQ(wide.text(0, 16383), QStringLiteral("z"));
  EXPECT_EQ(wide.text(1, 5), QStringLiteral("b"));
}

// keep() returns a handle into the pool's storage, and many cells can share that handle. The 20
// texts of 300,000 units span several blocks, and the handles still read right after the pool is
// moved. keptUnits() counts code units: 2 + 20 × 300,000.
TEST(TextPoolTest, AKeptTextServesManyCellsAndSurvivesAMove) {
  TextPool pool;
  const TextPool::Text shared = pool.keep(u"共有");
  // Enough long texts to fill several of the pool's blocks.
  const QString longText(300'000, u'x');
  std::vector<TextPool::Text> kept;
  for (int row = 0; row < 20; ++row) kept.push_back(pool.keep(longText));
  const TextPool moved = std::move(pool);
  EXPECT_EQ(shared.view(), u"共有");
  EXPECT_EQ(kept[19].view(), longText);
  EXPECT_EQ(kept[7].view(), longText);
  EXPECT_EQ(moved.keptUnits(), 2 + 20 * 300'000);
}

}  // namespace
}  // namespace tavlo
