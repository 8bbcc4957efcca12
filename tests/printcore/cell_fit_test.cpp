// A text wider than its cell on paper: printed smaller down to a readable size, then cut with a
// mark, never as a part that reads as another value.
#include "printcore/cell_fit.h"

#include <gtest/gtest.h>

namespace tavlo {
namespace {

// Every character (as QString counts them) is 10 units wide at full size.
double Monospace(QStringView line, double scale) {
  return static_cast<double>(line.size()) * 10.0 * scale;
}

TEST(CellFit, WhichTextsReadAsNumbers) {
  const struct {
    const char16_t* text;
    bool number;
  } cases[] = {
      {u"1,234,567,890", true},
      {u"-12345678901", true},
      {u"+5", true},
      {u"(3)", true},
      {u".5", true},
      {u"0012", true},
      {u"1.5E+10", true},
      {u"12%", true},
      {u"¥1,000", true},
      {u"-$3.50", true},
      {u"03-1234-5678", false},
      {u"0120-123-456", false},
      {u"1,,2", false},
      {u",12", false},
      {u"12,", false},
      {u"1.2.3", false},
      {u"2024/01/05", false},
      {u"12kg", false},
      {u"(12", false},
      {u"1E", false},
      {u"-", false},
      {u".", false},
      {u"", false},
      {u"１２", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ReadsAsNumber(QStringView(c.text)), c.number)
        << QString::fromUtf16(c.text).toStdString();
}

TEST(CellFit, SmallestSizeIsSixtyPercentButNotBelowSixPoints) {
  EXPECT_DOUBLE_EQ(SmallestCellTextScale(11), 0.6);
  EXPECT_DOUBLE_EQ(SmallestCellTextScale(20), 0.6);
  EXPECT_DOUBLE_EQ(SmallestCellTextScale(9), 6.0 / 9.0);
  // Already small (a sheet shrunk to the paper's width): not shrunk further.
  EXPECT_DOUBLE_EQ(SmallestCellTextScale(6), 1.0);
  EXPECT_DOUBLE_EQ(SmallestCellTextScale(4.5), 1.0);
}

TEST(CellFit, ShrinksThenCutsWithAMark) {
  const struct {
    const char16_t* text;
    double width;
    double points;
    double scale;
    const char16_t* printed;
  } cases[] = {
      // Fits as it is, to the last unit.
      {u"-1234", 50, 11, 1.0, u"-1234"},
      // Shrunk, whole, to the cell's width (130 units into 100).
      {u"1,234,567,890", 100, 11, 100.0 / 130, u"1,234,567,890"},
      {u"0120-123-456", 80, 11, 80.0 / 120, u"0120-123-456"},
      // Too wide even at the smallest size: a number is all marks, as many as fit at full
      // size; any other text keeps its start at the smallest size.
      {u"1,234,567,890", 70, 11, 1.0, u"#######"},
      {u"-12345678901", 40, 11, 1.0, u"####"},
      {u"1,234,567,890", 80, 9, 1.0, u"########"},
      {u"03-1234-5678", 60, 11, 0.6, u"03-1234-5…"},
      {u"(HiddenStart99999999912345", 60, 11, 0.6, u"(HiddenSt…"},
      // A font already small is only cut.
      {u"03-1234-5678", 100, 6, 1.0, u"03-1234-5…"},
      // Blanks are not kept before the mark.
      {u"ab        cdefghijklmnop", 60, 11, 0.6, u"ab…"},
      // No room even for one mark: still a mark, never a part of the value.
      {u"12345", 3, 11, 1.0, u"#"},
      {u"abcde", 3, 11, 0.6, u"…"},
  };
  for (const auto& c : cases) {
    const QString text = QString::fromUtf16(c.text);
    SCOPED_TRACE(text.toStdString());
    const CellTextFit fit = FitCellText({text}, c.width, c.points, Monospace);
    EXPECT_NEAR(fit.scale, c.scale, 1e-9);
    EXPECT_EQ(fit.lines, QStringList{QString::fromUtf16(c.printed)});
    EXPECT_EQ(fit.cut, fit.lines.front() != text);
  }
}

TEST(CellFit, LinesShareOneSizeAndOnlyTheLongOnesAreCut) {
  const CellTextFit shrunk =
      FitCellText({QStringLiteral("0123"), QStringLiteral("0123456789")}, 80, 11, Monospace);
  EXPECT_NEAR(shrunk.scale, 0.8, 1e-9);
  EXPECT_EQ(shrunk.lines, QStringList({QStringLiteral("0123"), QStringLiteral("0123456789")}));
  // A number on a line of its own is still text among other lines.
  const CellTextFit cut = FitCellText(
      {QStringLiteral("0123"), QStringLiteral("01234567890123456789")}, 60, 11, Monospace);
  EXPECT_DOUBLE_EQ(cut.scale, 0.6);
  EXPECT_EQ(cut.lines, QStringList({QStringLiteral("0123"), QStringLiteral("012345678…")}));
}

TEST(CellFit, ACharacterIsNeverSplit) {
  // か with a combining voiced mark, and a character outside the basic plane.
  const QString voiced = QStringLiteral("か\u3099");
  const QString wide = QStringLiteral("\U0002000B");
  const CellTextFit kana = FitCellText({voiced.repeated(10)}, 42, 11, Monospace);
  EXPECT_EQ(kana.lines.front(), voiced.repeated(3) + QStringLiteral("…"));
  const CellTextFit far = FitCellText({wide.repeated(10)}, 42, 11, Monospace);
  EXPECT_EQ(far.lines.front(), wide.repeated(3) + QStringLiteral("…"));
}

TEST(CellFit, ShrunkTextFitsWhenSizesDoNotScaleWidthsExactly) {
  // Hinting: every size is a little wider than its share of the full size.
  const MeasureLine hinted = [](QStringView line, double scale) {
    return Monospace(line, scale) + (scale < 1.0 ? 3.0 : 0.0);
  };
  const CellTextFit fit = FitCellText({QStringLiteral("1,234,567,890")}, 100, 11, hinted);
  EXPECT_FALSE(fit.cut);
  EXPECT_LT(fit.scale, 100.0 / 130);
  EXPECT_LE(hinted(fit.lines.front(), fit.scale), 100.0);
}

}  // namespace
}  // namespace tavlo
