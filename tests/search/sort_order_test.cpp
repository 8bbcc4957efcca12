/*
 * Tests SortRowOrder, which reorders row offsets by the text of one column under a sort code, and
 * HasLeadingNumber. Sorted writes each key into column 1 of its own row, starts the order as
 * 0..n-1, lets SortRowOrder rearrange it, and reads the keys back in that order. Each expected
 * list therefore checks the order between scripts, the treatment of case, width and kana,
 * stability for equal keys, blank placement and numeric reading, all through one call. The
 * parameterised cases run once per sort code, ascending and descending.
 */
#include "search/sort_order.h"
#include "core/cell_store.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <cctype>
#include <numeric>
#include <string>

namespace tavlo {
namespace {

// The keys go to rows 1..n, so the store needs n + 1 rows and row 0 stays empty. Offset i in order
// stands for the key written at row i + 1.
QStringList Sorted(const QStringList& keys, int code) {
  CellStore cells;
  cells.resize(static_cast<int>(keys.size()) + 1, 2);
  for (int i = 0; i < keys.size(); ++i) cells.setText(i + 1, 1, keys[i]);
  std::vector<int> order(static_cast<std::size_t>(keys.size()));
  std::iota(order.begin(), order.end(), 0);
  SortRowOrder(cells, 1, 1, code, order);
  QStringList out;
  for (int offset : order) out << keys[offset];
  return out;
}

// The name appears in failure messages and, once made safe by the generator below, in the test's
// own name.
struct SortCase {
  const char* name;
  int code;
  QStringList keys;
  QStringList expected;
};

class SortOrderCase : public ::testing::TestWithParam<SortCase> {};

TEST_P(SortOrderCase, Sorts) {
  const SortCase& c = GetParam();
  EXPECT_EQ(Sorted(c.keys, c.code), c.expected) << c.name;
}

// Digits, Latin letters, kana and kanji in one list, so that a single case checks the order
// between scripts.
const QStringList kMixedScripts = {u"りんご"_qs, u"Apple"_qs,  u"林檎"_qs, u"10"_qs,
                                   u"banana"_qs, u"バナナ"_qs, u"2"_qs};
// Grouped, full-width and unit-suffixed amounts beside a word. "abc" holds no number and sorts
// after the numbers in both directions.
const QStringList kAmounts = {u"1,234"_qs, u"999"_qs, u"１０"_qs, u"5個"_qs, u"abc"_qs, u"2"_qs};

// In "plain forms", "&H10" reads 16 and "1 000" reads 1000, which places them after "12kg". "5"
// stays before "5.0" because the two keys are equal.
INSTANTIATE_TEST_SUITE_P(
    Orders, SortOrderCase,
    ::testing::Values(
        // Digits, then Latin letters, then kana, then kanji; 10 before 2 as texts.
        SortCase{
            "mixed scripts ascending",
            kSortCodeTextAscending,
            kMixedScripts,
            {u"10"_qs, u"2"_qs, u"Apple"_qs, u"banana"_qs, u"バナナ"_qs, u"りんご"_qs, u"林檎"_qs}},
        SortCase{
            "mixed scripts descending",
            kSortCodeTextDescending,
            kMixedScripts,
            {u"林檎"_qs, u"りんご"_qs, u"バナナ"_qs, u"banana"_qs, u"Apple"_qs, u"2"_qs, u"10"_qs}},
        // Case, width and kana type are ignored and equal keys keep their order; a voiced
        // kana follows its plain sound; half-width katakana reads like the others.
        SortCase{"case width kana",
                 kSortCodeTextAscending,
                 {u"が"_qs, u"b"_qs, u"ＡＢＣ"_qs, u"ｶ"_qs, u"abc"_qs, u"Abc"_qs, u"か"_qs, u"B"_qs,
                  u"ガ"_qs, u"き"_qs},
                 {u"ＡＢＣ"_qs, u"abc"_qs, u"Abc"_qs, u"b"_qs, u"B"_qs, u"ｶ"_qs, u"か"_qs, u"が"_qs,
                  u"ガ"_qs, u"き"_qs}},
        SortCase{"stable descending",
                 kSortCodeTextDescending,
                 {u"abc"_qs, u"x"_qs, u"ＡＢＣ"_qs, u"Abc"_qs},
                 {u"x"_qs, u"abc"_qs, u"ＡＢＣ"_qs, u"Abc"_qs}},
        // Empty keys go to the bottom in every order, keeping their order.
        SortCase{"blanks last, text ascending",
                 kSortCodeTextAscending,
                 {u""_qs, u"b"_qs, u" "_qs, u"a"_qs, u""_qs},
                 {u" "_qs, u"a"_qs, u"b"_qs, u""_qs, u""_qs}},
        SortCase{"blanks last, text descending",
                 kSortCodeTextDescending,
                 {u""_qs, u"b"_qs, u"a"_qs},
                 {u"b"_qs, u"a"_qs, u""_qs}},
        SortCase{"blanks last, numeric ascending",
                 kSortCodeNumericAscending,
                 {u""_qs, u"x"_qs, u"3"_qs, u"-1"_qs},
                 {u"-1"_qs, u"3"_qs, u"x"_qs, u""_qs}},
        SortCase{"blanks last, numeric descending",
                 kSortCodeNumericDescending,
                 {u""_qs, u"x"_qs, u"3"_qs, u"-1"_qs},
                 {u"3"_qs, u"-1"_qs, u"x"_qs, u""_qs}},
        // Grouping, full-width digits and units; words after the numbers.
        SortCase{"amounts ascending",
                 kSortCodeNumericAscending,
                 kAmounts,
                 {u"2"_qs, u"5個"_qs, u"１０"_qs, u"999"_qs, u"1,234"_qs, u"abc"_qs}},
        SortCase{"amounts descending",
                 kSortCodeNumericDescending,
                 kAmounts,
                 {u"1,234"_qs, u"999"_qs, u"１０"_qs, u"5個"_qs, u"2"_qs, u"abc"_qs}},
        // LeadingNumber's own forms still read; the two 5s keep their order.
        SortCase{
            "plain forms",
            kSortCodeNumericAscending,
            {u"x"_qs, u"5"_qs, u"12kg"_qs, u"-3"_qs, u"1 000"_qs, u"5.0"_qs, u"&H10"_qs, u".5"_qs},
            {u"-3"_qs, u".5"_qs, u"5"_qs, u"5.0"_qs, u"12kg"_qs, u"&H10"_qs, u"1 000"_qs,
             u"x"_qs}}),
    [](const ::testing::TestParamInfo<SortCase>& param) {
      // GoogleTest accepts only letters, digits and '_' in names, so every other character becomes
      // '_'. For example, "blanks last, text ascending" becomes "blanks_last__text_ascending".
      std::string name = param.param.name;
      for (char& ch : name)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
      return name;
    });

// Leading whitespace, a sign with spaces before its digits, ".5" and "&h"/"&O" hex and octal all
// count as numbers. A bare sign or point does not, nor "&H" with no digits, "&O9" (9 is no octal
// digit), a sign before "&H", an ideographic space before the digit, or "+.".
TEST(SortOrder, LeadingNumberDetection) {
  for (const char16_t* text : {u"0", u" +1", u"-.5", u"&h1F", u"&O7", u"\t\n3", u"- 2"})
    EXPECT_TRUE(HasLeadingNumber(text)) << QString::fromUtf16(text).toStdString();
  for (const char16_t* text : {u"", u"-", u".", u"&H", u"&O9", u"-&H1", u"abc", u"\u30001", u"+."})
    EXPECT_FALSE(HasLeadingNumber(text)) << QString::fromUtf16(text).toStdString();
}

}  // namespace
}  // namespace tavlo
