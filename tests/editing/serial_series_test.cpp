/*
 * Checks the text logic of a number series with no window involved. SerialSeries::FromPair reads
 * an anchor text and a second text, and each case reads back the badge caption and the cell text k
 * steps from the anchor. Failure shows as an empty optional: when the pair can't be read as
 * doubles, and as an empty result when a step goes past the double range. SerialMonth is tested
 * alone, for integers, halves and values far past a year.
 */
#include "editing/serial_series.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace tavlo {
namespace {

// One point on the series. k may be zero or negative, counting back from the anchor. The caption
// is the bare number; cellText also keeps the anchor's zeros, decimals, plus sign and unit.
struct SeriesCase {
  const char* name;
  const char* anchor;
  const char* second;
  long long k;           // steps from the anchor
  const char* caption;   // what the badge shows there
  const char* cellText;  // what is written there
};

// The value is the anchor plus k times the step. For example, with 11月 and 12月 the step is 1, so
// k=4 gives 15, and the 月 cell wraps that to 3月.
TEST(SerialSeriesTest, ValuesUnitsAndMonths) {
  const std::vector<SeriesCase> cases = {
      {"1, 2 four steps on", "1", "2", 4, "5", "5"},
      {"5, 10", "5", "10", 3, "20", "20"},
      {"a month wraps from 12 to 1", "11月", "12月", 4, "15", "3月"},
      {"a month counting down wraps from 1 to 12", "2月", "1月", 3, "-1", "11月"},
      {"backwards past 1 gives 12", "1月", "2月", -1, "0", "12月"},
      {"far backwards stays in 1 to 12", "1月", "2月", -25, "-24", "12月"},
      {"a half month rounds down to the even neighbour", "1月", "1.5月", 1, "1.5", "1月"},
      {"and up to the even neighbour", "1月", "1.5月", 3, "2.5", "3月"},
      {"only exactly 月 wraps", "11か月", "12か月", 4, "15", "15か月"},
      {"a unit is kept", "3個", "4個", 2, "5", "5個"},
      {"12.5kg keeps kg", "12.5kg", "13kg", 2, "13.5", "13.5kg"},
      {"backwards below zero", "1", "2", -3, "-2", "-2"},
      {"halves go on as short as they go", "0.5", "1", 3, "2", "2"},
      {"and between", "0.5", "1", 2, "1.5", "1.5"},
      {"tenths read as tenths", "0.1", "0.2", 2, "0.3", "0.3"},
      {"eight digits stay exact", "20221015", "20221016", 2, "20221017", "20221017"},
      {"fifteen digits stay exact", "123456789012345", "123456789012346", 1, "123456789012346",
       "123456789012346"},
      {"the anchor's canonical form", "3.0", "4", 0, "3", "3.0"},
      {"no number starts at 0 and the whole text is the unit", "abc", "5", 1, "5", "5abc"},
      // The anchor's form: leading zeros, the pair's decimals, an explicit plus.
      {"01月 counts 02月", "01月", "02月", 1, "2", "02月"},
      {"01月 reaches 12月", "01月", "02月", 11, "12", "12月"},
      {"01月 wraps to 01月", "01月", "02月", 12, "13", "01月"},
      {"1.50, 2.00 keep two decimals", "1.50", "2.00", 2, "2.5", "2.50"},
      {"and again", "1.50", "2.00", 3, "3", "3.00"},
      {"decimals without a trailing 0 are no padding", "1", "1.25", 2, "1.5", "1.5"},
      {"the second cell's trailing 0 counts", "1.5", "2.00", 2, "2.5", "2.50"},
      {"a trailing 0 keeps the pair's decimals", "1.50", "2.125", 2, "2.75", "2.750"},
      {"1.0 pads one decimal", "1.0", "1.5", 2, "2", "2.0"},
      {"the second cell's zeros count", "9", "010", 2, "11", "011"},
      {"zeros with general decimals", "001", "1.5", 3, "2.5", "002.5"},
      {"001 counts 002", "001", "002", 1, "2", "002"},
      {"001 grows past its digits", "001", "002", 999, "1000", "1000"},
      {"001 backwards", "001", "002", -3, "-2", "-002"},
      {"+5, +6 keep the plus", "+5", "+6", 2, "7", "+7"},
      {"+5 down to zero has no sign", "+5", "+6", -5, "0", "0"},
      {"+5 below zero", "+5", "+6", -6, "-1", "-1"},
      {"zeros and a unit", "005個", "010個", 2, "15", "015個"},
      {"an exponent keeps the general form", "1E3", "2E3", 1, "2000", "2000"},
      {"an empty anchor", "", "2", 3, "6", "6"},
  };
  for (const SeriesCase& c : cases) {
    SCOPED_TRACE(c.name);
    // FromPair gives no series for pairs it can't use, so ASSERT stops this case before the
    // optional is read.
    const std::optional<SerialSeries> series =
        SerialSeries::FromPair(QString::fromUtf8(c.anchor), QString::fromUtf8(c.second));
    ASSERT_TRUE(series);
    EXPECT_EQ(series->caption(c.k), QString::fromUtf8(c.caption));
    EXPECT_EQ(series->cellText(c.k), QString::fromUtf8(c.cellText));
  }
}

// A one-cell pair is enough here, because suffix() depends only on the anchor. In "1ex" an e with
// no digits after it is no exponent, so "ex" stays as the suffix, while "1e5x" leaves only "x".
TEST(SerialSeriesTest, SuffixIsTheTextAfterTheWholeNumber) {
  auto suffix = [](const char* text) {
    return SerialSeries::FromPair(QString::fromUtf8(text), u"1")->suffix();
  };
  EXPECT_EQ(suffix("3月"), QStringLiteral("月"));
  EXPECT_EQ(suffix("12.5kg"), QStringLiteral("kg"));
  EXPECT_EQ(suffix(""), QString());
  EXPECT_EQ(suffix("abc"), QStringLiteral("abc"));
  EXPECT_EQ(suffix("01月"), QStringLiteral("月"));
  EXPECT_EQ(suffix("+5"), QString());
  EXPECT_EQ(suffix("1.50円"), QStringLiteral("円"));
  EXPECT_EQ(suffix("20221015"), QString());
  EXPECT_EQ(suffix("3.0個"), QStringLiteral("個"));
  EXPECT_EQ(suffix("1e5x"), QStringLiteral("x"));
  EXPECT_EQ(suffix("1ex"), QStringLiteral("ex"));
  EXPECT_EQ(suffix("&H1Fz"), QStringLiteral("z"));
}

// The pair -1E308 and 1E308 has a step of 2E308, which no double holds. With 1E308 and 1.5E308 the
// step is 0.5E308: k=1 reaches 1.5E308, but k=4 reaches 3E308 and fails, with or without a month
// unit.
TEST(SerialSeriesTest, NumbersADoubleCannotHold) {
  EXPECT_FALSE(SerialSeries::FromPair(u"1E400", u"1"));
  EXPECT_FALSE(SerialSeries::FromPair(u"1", u"1E400"));
  EXPECT_FALSE(SerialSeries::FromPair(u"-1E308", u"1E308"));  // the step overflows
  const std::optional<SerialSeries> big = SerialSeries::FromPair(u"1E308", u"1.5E308");
  ASSERT_TRUE(big);
  EXPECT_TRUE(big->cellText(1));
  EXPECT_FALSE(big->caption(4));
  EXPECT_FALSE(big->cellText(4));
  const std::optional<SerialSeries> months = SerialSeries::FromPair(u"1E308月", u"1.5E308月");
  ASSERT_TRUE(months);
  EXPECT_FALSE(months->cellText(4));
}

// m counts from 0 for month 1, so the series value v uses SerialMonth(v - 1): v=15 gives m=14 and
// month 3. Halves round to the even neighbour: 1.5 becomes 2, giving 3, and -1.5 becomes -2,
// giving 11.
TEST(SerialSeriesTest, MonthOfEveryIntegerAndHalf) {
  struct MonthCase {
    double m;
    int month;
  };
  const std::vector<MonthCase> cases = {
      {0, 1},   {11, 12}, {12, 1},   {-1, 12},   {-12, 1},  {-13, 12},  {0.5, 1},
      {1.5, 3}, {2.5, 3}, {-0.5, 1}, {-1.5, 11}, {1e20, 5}, {-1e20, 9},
  };
  for (const MonthCase& c : cases) EXPECT_EQ(SerialMonth(c.m), c.month) << c.m;
  // Neither infinity nor NaN has a month, so the result is empty.
  EXPECT_FALSE(SerialMonth(std::numeric_limits<double>::infinity()));
  EXPECT_FALSE(SerialMonth(std::numeric_limits<double>::quiet_NaN()));
}

}  // namespace
}  // namespace tavlo
