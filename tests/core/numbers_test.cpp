/*
 * Checks the number helpers against tables of cases. LeadingNumber reads the number at the start
 * of a text. RoundHalfEven and RoundHalfEvenToInt32 round to whole numbers. FormatGeneralDouble
 * and FormatGeneralSingle write numbers in a general form. LeadingNumber gives an empty optional
 * only for a magnitude too large for a double, and 0 where no number is found. The double format
 * test also reads each written text back and writes it again, tying the reader and the writer
 * together.
 */
#include "core/numbers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>

namespace tavlo {
namespace {

// The empty optional LeadingNumber gives for a magnitude beyond the largest double, whichever the
// sign.
constexpr std::optional<double> kTooLarge = std::nullopt;

TEST(LeadingNumberTest, ReadsTheNumberATextBeginsWith) {
  struct Case {
    const char16_t* text;
    std::optional<double> expected;
  };
  // The cases fix these rules. Leading spaces, tabs and line feeds are skipped, but not a carriage
  // return or an ideographic space. A space may stand after a sign, between digit groups ("1 000"
  // gives 1000) and inside an exponent, while a comma ends the number. &H and &O read hexadecimal
  // and octal with no fraction and no sign before them, and an 8 after &O reads nothing. Underflow
  // past the smallest subnormal gives 0.
  const Case cases[] = {
      {u"", 0},
      {u"abc", 0},
      {u"12kg", 12},
      {u"1,000", 1},
      {u"1 000", 1000},
      {u" \t\n-5", -5},
      {u"- 5", -5},
      {u"+7", 7},
      {u"++7", 0},
      {u"-", 0},
      {u"0.0", 0},
      {u".5", 0.5},
      {u"5.", 5},
      {u"1.2.3", 1.2},
      {u"0.1", 0.1},
      {u"2.5E-3", 0.0025},
      {u"1e3", 1000},
      {u"1E+ 2", 100},
      {u"12E", 12},
      {u"3e-kg", 3},
      {u"1D2", 1},
      {u"&HFF", 255},
      {u"&h 1f", 31},
      {u"&HFFFF", 65535},
      {u"&O17", 15},
      {u"&o8", 0},
      {u"&H1.5", 1},
      {u"&H", 0},
      {u"&X1", 0},
      {u"-&H10", 0},
      {u"0x10", 0},
      {u"inf", 0},
      {u"nan", 0},
      {u"\r5", 0},
      {u"\u30005", 0},
      {u"\uFF11\uFF12", 0},
      {u"1E308", 1e308},
      {u"1E-320", 1e-320},
      {u"-1E-400", 0},
      {u"1E-99999999999999999999", 0},
      {u"1E400", kTooLarge},
      {u"-1E400", kTooLarge},
      {u"1.7976931348623157E308", std::numeric_limits<double>::max()},
      {u"1.7976931348623159E308", kTooLarge},
      {u"1E99999999999999999999", kTooLarge},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(QString::fromUtf16(c.text).toStdString());
    const auto value = LeadingNumber(QStringView(c.text));
    EXPECT_EQ(value, c.expected);
    // A zero result must be positive zero, so "-", "-&H10" and "-1E-400" must not give -0.
    if (value && *value == 0) {
      EXPECT_FALSE(std::signbit(*value));
    }
  }
}

TEST(LeadingNumberTest, LongTextsAreRoundedCorrectly) {
  const std::string zeros1000(1000, '0');
  struct Case {
    std::string text;
    std::optional<double> expected;
  };
  // Every digit must count toward rounding. &H20000000000001 is 2^53 + 1 and ties to the even
  // 2^53. &O4 followed by sixteen zeros and a 3 is 2^53 + 3 and ties up to 2^53 + 4. &H8 followed
  // by 255 zeros is 2^1023, the largest power that fits, while &H1 followed by 256 zeros is 2^1024
  // and too large. The octal pair works the same way with 341 zeros.
  const Case cases[] = {
      {"1" + std::string(300, '0'), 1e300},
      {"0." + std::string(300, '0') + "1E300", 0.1},
      // 2^53 + 1 lies halfway between two doubles: the tie goes to the even one, while any
      // nonzero digit however far out tips it upwards.
      {"9007199254740993", 9007199254740992.0},
      {"9007199254740993." + zeros1000 + "1", 9007199254740994.0},
      {"&H20000000000001", 9007199254740992.0},
      {"&O400000000000000003", 9007199254740996.0},
      {"&H8" + std::string(255, '0'), std::ldexp(1.0, 1023)},
      {"&H1" + std::string(256, '0'), kTooLarge},
      {"&O1" + std::string(341, '0'), std::ldexp(1.0, 1023)},
      {"&O2" + std::string(341, '0'), kTooLarge},
      {"&H" + zeros1000 + "1", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text.substr(0, 40));
    // fromLatin1 is enough because every text here is ASCII.
    EXPECT_EQ(LeadingNumber(QString::fromLatin1(c.text)), c.expected);
  }
}

// Both functions round halves to even and give an empty optional for NaN, infinities and results
// outside their integer type.
TEST(RoundHalfEvenTest, RoundsHalvesToTheEvenNeighbour) {
  constexpr double kNan = std::numeric_limits<double>::quiet_NaN();
  constexpr double kInf = std::numeric_limits<double>::infinity();
  struct Case {
    double value;
    std::optional<std::int64_t> to64;
    std::optional<std::int32_t> to32;
  };
  // 2147483647.5 ties to the even 2147483648, one past the int32 maximum, so only the 64-bit
  // result exists. -2147483648.5 ties to -2147483648, which is the int32 minimum and fits.
  // 9223372036854775808.0 is 2^63, one past the int64 maximum. 4503599627370495.5 is 2^52 - 0.5
  // and ties up to 2^52.
  const Case cases[] = {
      {0.5, 0, 0},
      {1.5, 2, 2},
      {2.5, 2, 2},
      {3.5, 4, 4},
      {-2.5, -2, -2},
      {-3.5, -4, -4},
      {2.4999999999999996, 2, 2},
      {-0.4, 0, 0},
      {27.18, 27, 27},
      {4503599627370495.5, 4503599627370496, std::nullopt},
      {2147483647.4, 2147483647, 2147483647},
      {2147483647.5, 2147483648, std::nullopt},
      {-2147483648.5, -2147483648, std::numeric_limits<std::int32_t>::min()},
      {-2147483649.5, -2147483650, std::nullopt},
      {-9223372036854775808.0, std::numeric_limits<std::int64_t>::min(), std::nullopt},
      {9223372036854775808.0, std::nullopt, std::nullopt},
      {1e300, std::nullopt, std::nullopt},
      {kNan, std::nullopt, std::nullopt},
      {-kInf, std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(RoundHalfEven(c.value), c.to64);
    EXPECT_EQ(RoundHalfEvenToInt32(c.value), c.to32);
  }
}

// Up to fifteen significant digits are written: 1/3 gives 0.333333333333333 and 0.1 + 0.2 gives
// 0.3. A value that rounds to sixteen integer digits, or lies below 0.0001, switches to E notation
// with a signed exponent of at least two digits.
TEST(FormatGeneralTest, DoublePrecision) {
  struct Case {
    double value;
    const char16_t* expected;
  };
  const Case cases[] = {
      {0, u"0"},
      {-0.0, u"0"},
      {30, u"30"},
      {-5, u"-5"},
      {0.5, u"0.5"},
      {1234.5678, u"1234.5678"},
      {0.1 + 0.2, u"0.3"},
      {1.0 / 3, u"0.333333333333333"},
      {-2.0 / 3, u"-0.666666666666667"},
      {100000000000000, u"100000000000000"},
      {999999999999999, u"999999999999999"},
      {999999999999999.9, u"1E+15"},
      {1e15, u"1E+15"},
      {123456789012345678.0, u"1.23456789012346E+17"},
      {-1.5e308, u"-1.5E+308"},
      {0.0001, u"0.0001"},
      {0.00012345, u"0.00012345"},
      {0.00001, u"1E-05"},
      {-0.000015, u"-1.5E-05"},
      {5e-324, u"4.94065645841247E-324"},
      // Rounding up would pass the largest double and not read back: rounded down instead.
      {std::numeric_limits<double>::max(), u"1.79769313486231E+308"},
      {-std::numeric_limits<double>::max(), u"-1.79769313486231E+308"},
      {std::nextafter(std::numeric_limits<double>::max(), 0.0), u"1.79769313486231E+308"},
      {1.79769313486231e308, u"1.79769313486231E+308"},
      {1.7976931348623e308, u"1.7976931348623E+308"},
  };
  for (const auto& c : cases) {
    const QString expected = QString::fromUtf16(c.expected);
    SCOPED_TRACE(expected.toStdString());
    EXPECT_EQ(FormatGeneralDouble(c.value), expected);
    // A written value read back and written again must not change: the sum badge's text ends
    // up in a cell and is read from there.
    EXPECT_EQ(FormatGeneralDouble(LeadingNumber(expected).value()), expected);
  }
}

// Seven significant digits are written. 12345678 becomes 1.234568E+07 and 99999999 rounds to
// 1E+08, while up to seven integer digits stay in plain form.
TEST(FormatGeneralTest, SinglePrecision) {
  struct Case {
    float value;
    const char16_t* expected;
  };
  const Case cases[] = {
      {0.0f, u"0"},
      {0.1f, u"0.1"},
      {12.5f, u"12.5"},
      {-2.5f, u"-2.5"},
      {1.0f / 3, u"0.3333333"},
      {1234567.0f, u"1234567"},
      {9999999.0f, u"9999999"},
      {12345678.0f, u"1.234568E+07"},
      {20221016.0f, u"2.022102E+07"},
      {99999999.0f, u"1E+08"},
      {std::numeric_limits<float>::max(), u"3.402823E+38"},
      {0.0001f, u"0.0001"},
      {0.00001f, u"1E-05"},
  };
  for (const auto& c : cases) {
    const QString expected = QString::fromUtf16(c.expected);
    SCOPED_TRACE(expected.toStdString());
    EXPECT_EQ(FormatGeneralSingle(c.value), expected);
  }
}

}  // namespace
}  // namespace tavlo
