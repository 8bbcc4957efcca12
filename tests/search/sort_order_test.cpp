#include "search/sort_order.h"
#include "core/cell_store.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <numeric>

namespace tavlo {
namespace {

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

TEST(SortOrder, NumbersFirstThenTheRestInTheirOrder) {
  // "x" and "" are no numbers; "1 000" reads 1000 and "12kg" 12; the two 5s keep their order.
  const QStringList keys = {u"x"_qs,     u"5"_qs,   u"12kg"_qs, u""_qs,    u"-3"_qs,
                            u"1 000"_qs, u"5.0"_qs, u"&H10"_qs, u"abc"_qs, u".5"_qs};
  EXPECT_EQ(Sorted(keys, kSortCodeNumericAscending),
            (QStringList{u"-3"_qs, u".5"_qs, u"5"_qs, u"5.0"_qs, u"12kg"_qs, u"&H10"_qs,
                         u"1 000"_qs, u"x"_qs, u""_qs, u"abc"_qs}));
  EXPECT_EQ(Sorted(keys, kSortCodeNumericDescending),
            (QStringList{u"1 000"_qs, u"&H10"_qs, u"12kg"_qs, u"5"_qs, u"5.0"_qs, u".5"_qs,
                         u"-3"_qs, u"x"_qs, u""_qs, u"abc"_qs}));
}

TEST(SortOrder, TextIgnoresCaseWidthAndKanaAndIsStable) {
  const QStringList keys = {u"b"_qs, u"ＡＢＣ"_qs, u"カ"_qs, u"abc"_qs,
                            u""_qs,  u"Abc"_qs,    u"か"_qs, u"B"_qs};
  EXPECT_EQ(Sorted(keys, kSortCodeTextAscending),
            (QStringList{u""_qs, u"カ"_qs, u"か"_qs, u"ＡＢＣ"_qs, u"abc"_qs, u"Abc"_qs, u"b"_qs,
                         u"B"_qs}));
  EXPECT_EQ(Sorted(keys, kSortCodeTextDescending),
            (QStringList{u"b"_qs, u"B"_qs, u"ＡＢＣ"_qs, u"abc"_qs, u"Abc"_qs, u"カ"_qs, u"か"_qs,
                         u""_qs}));
}

TEST(SortOrder, LeadingNumberDetection) {
  for (const char16_t* text : {u"0", u" +1", u"-.5", u"&h1F", u"&O7", u"\t\n3", u"- 2"})
    EXPECT_TRUE(HasLeadingNumber(text)) << QString::fromUtf16(text).toStdString();
  for (const char16_t* text : {u"", u"-", u".", u"&H", u"&O9", u"-&H1", u"abc", u"\u30001", u"+."})
    EXPECT_FALSE(HasLeadingNumber(text)) << QString::fromUtf16(text).toStdString();
}

}  // namespace
}  // namespace tavlo
