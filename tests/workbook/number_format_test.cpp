/*
 * Runs NumberFormat::Parse(code).format(value) over tables of code, value and expected text. The
 * tables cover digit placeholders, grouping, scaling, sections and conditions, scientific
 * notation, fractions, dates and times in the 1900 and 1904 systems, eras, General, text sections,
 * codes that cannot be read, and builtin format ids. expectCases names the code and value of each
 * failing case.
 */
#include "workbook/number_format.h"
#include "workbook/builtin_number_formats.h"

#include <gtest/gtest.h>

#include <limits>

namespace tavlo {
namespace {

struct FormatCase {
  const char16_t* code;
  double value;
  const char16_t* text;
};

// date1904 goes to every format() call; false means the 1900 system.
void expectCases(std::initializer_list<FormatCase> cases, bool date1904 = false) {
  for (const FormatCase& c : cases) {
    const QString code = QString::fromUtf16(c.code);
    EXPECT_EQ(NumberFormat::Parse(code).format(c.value, date1904), QString::fromUtf16(c.text))
        << code.toStdString() << " with " << c.value;
  }
}

// A trailing comma divides by a thousand, so 1234567 gives 1,235. "?" pads with a space, and
// "0.##" keeps the point even when no digits follow it. Sections split on ";" as positive,
// negative and zero, a bracketed condition picks its own section, and an empty section hides the
// value.
TEST(NumberFormatTest, PlaceholdersPercentGroupingAndLiterals) {
  expectCases({
      {u"00000", 123, u"00123"},
      {u"000-0000", 1234567, u"123-4567"},
      {u"0.0%", 0.256, u"25.6%"},
      {u"0%", -0.5, u"-50%"},
      {u"#,##0.00", 1234567.891, u"1,234,567.89"},
      {u"#,##0", 999.5, u"1,000"},
      {u"#,##0", 0, u"0"},
      {u"#,##0,", 1234567, u"1,235"},
      {u"0.00", 0.125, u"0.13"},   // halves away from zero, as shown
      {u"0.00", 1.005, u"1.01"},   // rounded from 15 significant digits
      {u"0.00", -0.001, u"0.00"},  // no sign on a number that shows as zero
      {u"0.0#", 1.5, u"1.5"},
      {u"0.##", 1, u"1."},
      {u"#.??", 2.5, u"2.5 "},
      {u"#", 0, u""},
      {u"\"￥\"#,##0", 1234.5, u"￥1,235"},
      {u"\"$\"#,##0.00;[Red]-\"$\"#,##0.00", -1234.567, u"-$1,234.57"},
      {u"\"$\"#,##0.00;[Red]-\"$\"#,##0.00", 1234.567, u"$1,234.57"},
      {u"[$¥-411]#,##0", 1500, u"¥1,500"},
      {u"#,##0;(#,##0)", -1234, u"(1,234)"},
      {u"0;-0;\"ゼロ\"", 0, u"ゼロ"},
      {u"#,##0\"円\"", 2500, u"2,500円"},
      {u"0_);\\(0\\)", 5, u"5 "},
      {u"[>=1000]#,##0,\"千\";0", 25000, u"25千"},
      {u"[>=1000]#,##0,\"千\";0", 25, u"25"},
      {u"0;;;", -3, u""},
      {u"0.00E+00", 12345, u"1.23E+04"},
      {u"0.00E+00", 0.000123, u"1.23E-04"},
      {u"0.0E+0", 9.99, u"1.0E+1"},
      {u"##0.0E+0", 123456, u"123.5E+3"},
      {u"0.00E+00", 0, u"0.00E+00"},
      {u"# ?/?", 1.25, u"1 1/4"},
      {u"# ?/?", 0.5, u" 1/2"},
      {u"# ?/?", 3, u"3    "},
      {u"# ?\?/??", 3.14159, u"3 14/99"},
      {u"?/?", 1.5, u"3/2"},
      {u"# ?/8", 0.3, u" 2/8"},
      {u"General\"個\"", 12, u"12個"},
  });
}

// hh:mm truncates, so 9:05:40 stays 09:05. [h] and [mm] count hours and minutes elapsed past a
// day. Serial 60 is the counted 29 February and 0 is day 00. Below zero or past 9999/12/31, the
// number itself is shown.
TEST(NumberFormatTest, DatesAndTimesWithTheirOwnPattern) {
  expectCases({
      {u"yyyy\"年\"m\"月\"d\"日\"", 36525, u"1999年12月31日"},
      {u"yyyy/mm/dd hh:mm:ss", 36525.5, u"1999/12/31 12:00:00"},
      {u"yyyy/m/d", 45352, u"2024/3/1"},
      {u"yy/mm/dd", 45352, u"24/03/01"},
      {u"hh:mm", 0.378935, u"09:05"},  // 9:05:40: no seconds added, none rounded into minutes
      {u"h:mm", 0.378935, u"9:05"},
      {u"h:mm AM/PM", 0.75, u"6:00 PM"},
      {u"h:mm a/p", 0.25, u"6:00 a"},
      {u"[h]:mm:ss", 1.5, u"36:00:00"},
      {u"[mm]:ss", 0.5, u"720:00"},
      {u"mm:ss.0", 0.000123, u"00:10.6"},
      {u"d-mmm-yy", 45352, u"1-Mar-24"},
      {u"mmmm d, yyyy", 45352, u"March 1, 2024"},
      {u"ddd dddd", 45352, u"Fri Friday"},
      {u"m/d(aaa)", 45352, u"3/1(金)"},
      {u"aaaa", 45352, u"金曜日"},
      {u"[$-411]ggge\"年\"m\"月\"d\"日\"", 36525, u"平成11年12月31日"},
      {u"[$-411]ggge\"年\"", 43586, u"令和1年"},  // 2019-05-01
      {u"[$-411]gge\"年\"", 43585, u"平31年"},    // the day before
      {u"[$-411]ge.m.d", 32516, u"H1.1.8"},       // 1989-01-08
      {u"[$-411]ggg", 32515, u"昭和"},
      {u"[$-F800]dddd, mmmm dd, yyyy", 45352, u"2024年3月1日"},
      {u"yyyy/mm/dd", 60, u"1900/02/29"},
      {u"yyyy/mm/dd", 61, u"1900/03/01"},
      {u"yyyy/mm/dd", 0, u"1900/01/00"},
      {u"yyyy/mm/dd", 2958465, u"9999/12/31"},
      {u"yyyy/mm/dd", -1, u"-1"},  // no date: the number
      {u"yyyy/mm/dd", 2958466.5, u"2958466.5"},
  });
  // In the 1904 system serial 0 is 1904/01/01. 43890 reaches the date that is 45352 in the 1900
  // system, 1462 days apart.
  expectCases({{u"yyyy/mm/dd", 0, u"1904/01/01"}, {u"yyyy/mm/dd", 43890, u"2024/03/01"}}, true);
}

// General rounds to 15 significant digits, so 0.1+0.2 gives 0.3 and a 17-digit value turns into E
// form. 1e15 stays plain while 1e20 does not, and infinity shows #NUM!.
TEST(NumberFormatTest, GeneralShowsFifteenSignificantDigits) {
  expectCases({
      {u"General", 0.1 + 0.2, u"0.3"},
      {u"General", 2.0 / 7, u"0.285714285714286"},
      {u"General", -2.0 / 3, u"-0.666666666666667"},
      {u"General", 12345678901234, u"12345678901234"},
      {u"General", 1e15, u"1000000000000000"},
      {u"General", 1e20, u"1E+20"},
      {u"General", 81022745596535296.0, u"8.10227455965353E+16"},
      {u"General", 0.000012345, u"0.000012345"},
      {u"General", 1e-10, u"1E-10"},
      {u"General", 1.5e300, u"1.5E+300"},
      {u"General", -0.0, u"0"},
      {u"General", std::numeric_limits<double>::infinity(), u"#NUM!"},
  });
  EXPECT_TRUE(NumberFormat::Parse(u"General").isGeneral());
  // An empty code is General too.
  EXPECT_TRUE(NumberFormat::Parse(u"").isGeneral());
}

TEST(NumberFormatTest, TextSectionsAndUnreadableCodes) {
  // A lone "@" leaves a number as General would show it.
  EXPECT_EQ(NumberFormat::Parse(u"@").format(12.5), QStringLiteral("12.5"));
  EXPECT_EQ(NumberFormat::Parse(u"@\"様\"").formatText(u"山田"), QStringLiteral("山田様"));
  // The fourth section applies to text.
  EXPECT_EQ(NumberFormat::Parse(u"0;-0;0;\"「\"@\"」\"").formatText(u"x"), QStringLiteral("「x」"));
  EXPECT_FALSE(NumberFormat::Parse(u"0.00").formatsText());
  // What cannot be read is General.
  for (const char16_t* code : {u"\"open", u"[Red", u"0;0;0;0;0", u"[<abc]0"})
    EXPECT_TRUE(NumberFormat::Parse(code).isGeneral()) << QString::fromUtf16(code).toStdString();
  // A code of 5000 zeros reads as General, so 1 comes out unpadded.
  EXPECT_EQ(NumberFormat::Parse(QString(5000, u'0')).format(1), QStringLiteral("1"));
}

// Each builtin id maps to a code, and that code is then parsed and formatted like any other.
TEST(NumberFormatTest, BuiltinIdsAsAJapaneseSystemShowsThem) {
  const struct {
    int id;
    double value;
    const char16_t* text;
  } cases[] = {
      {1, 2.5, u"3"},
      {2, 2.5, u"2.50"},
      {3, 1234, u"1,234"},
      {4, 1234, u"1,234.00"},
      {9, 0.256, u"26%"},
      {10, 0.256, u"25.60%"},
      {11, 12345, u"1.23E+04"},
      {12, 1.25, u"1 1/4"},
      {14, 45352, u"2024/03/01"},
      {20, 0.378935, u"9:05"},
      {21, 0.5, u"12:00:00"},
      {22, 45352.5, u"2024/03/01 12:00"},
      {31, 45352, u"2024年3月1日"},
      {46, 1.5, u"36:00:00"},
      {49, 7, u"7"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(NumberFormat::Parse(BuiltinFormatCode(c.id)).format(c.value),
              QString::fromUtf16(c.text))
        << c.id;
  // Ids 0 and 164 give no code here.
  EXPECT_TRUE(BuiltinFormatCode(0).isEmpty());
  EXPECT_TRUE(BuiltinFormatCode(164).isEmpty());
}

}  // namespace
}  // namespace tavlo
