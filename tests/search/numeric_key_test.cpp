#include "search/numeric_key.h"

#include <gtest/gtest.h>

#include <QString>

#include <optional>

namespace tavlo {
namespace {

struct KeyCase {
  const char16_t* text;
  std::optional<double> number;
};

class NumericKeyCase : public ::testing::TestWithParam<KeyCase> {};

TEST_P(NumericKeyCase, Reads) {
  const KeyCase& c = GetParam();
  EXPECT_EQ(NumericSortKey(QStringView(c.text)), c.number)
      << QString::fromUtf16(c.text).toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Forms, NumericKeyCase,
    ::testing::Values(
        // Digit grouping: only commas followed by exactly three digits are dropped.
        KeyCase{u"1,234", 1234}, KeyCase{u"12,345,678円", 12345678}, KeyCase{u"1,234.5", 1234.5},
        KeyCase{u"1,2", 1}, KeyCase{u"1,2345", 1}, KeyCase{u"1.234,567", 1.234},
        KeyCase{u",123", std::nullopt},
        // Full-width digits, signs, point and comma; a currency sign before or after the sign.
        KeyCase{u"１０", 10}, KeyCase{u"－１，０００．５", -1000.5}, KeyCase{u"＋３", 3},
        KeyCase{u"\u22122", -2}, KeyCase{u"￥1,000", 1000}, KeyCase{u"\\500", 500},
        KeyCase{u"-￥300", -300}, KeyCase{u"￥-300", -300}, KeyCase{u"¥7", 7},
        // A unit after the number; words and bare signs are no numbers.
        KeyCase{u"5個", 5}, KeyCase{u"３ｋｇ", 3}, KeyCase{u"abc", std::nullopt},
        KeyCase{u"￥", std::nullopt}, KeyCase{u"￥￥1", std::nullopt}, KeyCase{u"-", std::nullopt},
        KeyCase{u"", std::nullopt}, KeyCase{u"&H1F", 31}, KeyCase{u" 1 000", 1000},
        KeyCase{u"1e400", std::nullopt}));

}  // namespace
}  // namespace tavlo
