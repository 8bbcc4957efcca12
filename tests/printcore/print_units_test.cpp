// The small rules of the print window: margins, copies, alignment.
#include "printcore/cell_alignment.h"
#include "printcore/copies_spin.h"
#include "printcore/print_margins.h"

#include "support/qt_printers.h"

#include <gtest/gtest.h>

namespace tavlo {
namespace {

TEST(PrintMargins, BoxTextToTwips) {
  // Each case pairs the text typed in a margin box with the twips expected from MarginTwips.
  const struct {
    const char16_t* box;
    int twips;
  } cases[] =
      {
          {u"5", 597},   {u"", 597},    {u"abc", 597},    {u"-20", 597},
          {u"10", 597},  {u"11", 657},  {u"25", 1494},    {u"50", 2987},
          {u"51", 2987}, {u"99", 2987}, {u"1e400", 2987},  // too large to read
      };
  for (const auto& c : cases)
    EXPECT_EQ(MarginTwips(QStringView(c.box)), c.twips) << QString::fromUtf16(c.box).toStdString();
}

// MarginFileText keeps the typed number, tidied ("1." becomes "1", ".5" becomes "0.5"), and turns
// unreadable text into "0". MarginBoxText clamps stored text into the range 10 to 50 and uses the
// fallback when the text is not a finite number.
TEST(PrintMargins, WhatTheFileStoresAndShows) {
  EXPECT_EQ(MarginFileText(u"5"), QStringLiteral("5"));
  EXPECT_EQ(MarginFileText(u""), QStringLiteral("0"));
  EXPECT_EQ(MarginFileText(u"x"), QStringLiteral("0"));
  EXPECT_EQ(MarginFileText(u"1."), QStringLiteral("1"));
  EXPECT_EQ(MarginFileText(u".5"), QStringLiteral("0.5"));
  const QString fallback = QStringLiteral("10");
  EXPECT_EQ(MarginBoxText(u"5", fallback), QStringLiteral("10"));
  EXPECT_EQ(MarginBoxText(u"0", fallback), QStringLiteral("10"));
  EXPECT_EQ(MarginBoxText(u"77", fallback), QStringLiteral("50"));
  EXPECT_EQ(MarginBoxText(u"25", fallback), QStringLiteral("25"));
  EXPECT_EQ(MarginBoxText(u"1e400", QStringLiteral("12")), QStringLiteral("12"));
}

// Up adds one and down takes two, never going below 1. Empty or unreadable text counts as nothing,
// so up gives 1 and down gives 1. For example, 10 down gives 8.
TEST(CopiesSpin, UpAddsOneDownTakesTwo) {
  const struct {
    const char16_t* box;
    bool up;
    const char16_t* result;
  } cases[] = {
      {u"3", false, u"1"},     {u"2", false, u"1"}, {u"1", false, u"1"},   {u"1", true, u"2"},
      {u"999", true, u"1000"}, {u"", true, u"1"},   {u"abc", false, u"1"}, {u"10", false, u"8"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SpinCopies(QStringView(c.box), c.up), QString::fromUtf16(c.result))
        << QString::fromUtf16(c.box).toStdString() << (c.up ? " up" : " down");
  }
}

// Below one gives 1, a fraction is cut (2.5 gives 2), and a value too large gives kMaxCopies.
TEST(CopiesSpin, CopyCountIsOneOrMore) {
  EXPECT_EQ(CopyCount(u"3"), 3);
  EXPECT_EQ(CopyCount(u"0"), 1);
  EXPECT_EQ(CopyCount(u""), 1);
  EXPECT_EQ(CopyCount(u"-4"), 1);
  EXPECT_EQ(CopyCount(u"2.5"), 2);
  EXPECT_EQ(CopyCount(u"1000"), 1000);
  EXPECT_EQ(CopyCount(u"1e300"), kMaxCopies);
}

// Every true case begins with an ASCII digit, a sign, '(' or '.', even when more text follows.
// Full-width forms, currency signs, a leading space and empty text are not numeric-looking.
TEST(CellAlignment, NumericLookingTextsAreRightAligned) {
  for (const char16_t* text : {u"-5", u"+1", u"(3)", u".5", u"0012", u"9 apples", u"-"})
    EXPECT_TRUE(IsNumericLooking(QStringView(text))) << QString::fromUtf16(text).toStdString();
  for (const char16_t* text : {u"５", u"a1", u"¥100", u"", u" 1", u"＋1", u"$5"})
    EXPECT_FALSE(IsNumericLooking(QStringView(text))) << QString::fromUtf16(text).toStdString();
}

}  // namespace
}  // namespace tavlo
