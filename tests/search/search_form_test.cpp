/*
 * Tests the search fold and the matcher built on it. SearchFormText and AppendSearchForm turn text
 * into a folded form: full-width, upper case and hiragana, with a half-width kana and its voicing
 * mark read as one character. SearchMatcher is built from the search text alone and then asked
 * whether a cell holds it, or for the cell with each match replaced. Replacement maps folded
 * matches back onto the cell's own characters, so whatever lies outside a match keeps its written
 * form.
 */
#include "search/search_form.h"
#include "search/search_matcher.h"

#include <gtest/gtest.h>

#include <QString>

namespace tavlo {
namespace {

struct MatchCase {
  const char16_t* search;
  const char16_t* cell;
  bool found;
};

TEST(SearchMatcher, IgnoresCaseWidthAndKana) {
  const MatchCase cases[] = {
      {u"abc", u"ABC", true},
      {u"abc", u"ａｂｃ", true},
      {u"abc", u"xＡＢＣy", true},
      {u"ＡＢＣ", u"abc", true},
      {u"カタカナ", u"かたかな", true},
      {u"カタカナ", u"ｶﾀｶﾅ", true},
      {u"バイオリン", u"ﾊﾞｲｵﾘﾝ", true},
      {u"ばいおりん", u"ﾊﾞｲｵﾘﾝ", true},
      {u"ぱ", u"ﾊﾟ", true},
      {u"ゔ", u"ｳﾞ", true},
      {u"が", u"ｶﾞｷﾞ", true},
      {u"か", u"ｶﾞ", false},    // the voiced kana is another character
      {u"a b", u"A　B", true},  // the ideographic space is a wide space
      {u"１２", u"x12", true},
      {u"Ä", u"ä", true},
      {u"😀", u"a😀b", true},
      {u"abc", u"ab", false},
      {u"abc", u"", false},
      {u"ｯ", u"っ", true},
      {u"ー", u"ｰ", true},
  };
  // A fresh matcher is built per case; a match may sit anywhere in the cell, as "abc" inside
  // "xＡＢＣy" shows.
  for (const MatchCase& c : cases) {
    SearchMatcher matcher{QStringView(c.search)};
    EXPECT_EQ(matcher.matches(QStringView(c.cell)), c.found)
        << QString::fromUtf16(c.search).toStdString() << " in "
        << QString::fromUtf16(c.cell).toStdString();
  }
}

TEST(SearchForm, OneCharacterPerTextCharacter) {
  // Nine UTF-16 units fold to seven characters: 'a' becomes 'Ａ', the pairs 'ｶ''ﾞ' and 'ﾊ''ﾟ'
  // become 'が' and 'ぱ', the space becomes the ideographic space and '~' becomes '～'.
  EXPECT_EQ(SearchFormText(u"aＢｶﾞﾊﾟｷ ~"), QStringLiteral("ＡＢがぱき　～"));
  // A surrogate pair is one character; a mark without a kana before it stays a mark.
  std::vector<char32_t> folded;
  AppendSearchForm(u"😀ﾞ", folded);
  // The emoji's two surrogates give a single char32_t, and the voicing mark with no kana before it
  // becomes the full-width mark.
  ASSERT_EQ(folded.size(), 2u);
  EXPECT_EQ(folded[0], U'😀');
  EXPECT_EQ(folded[1], U'゛');
  // A lone surrogate is kept as it is.
  folded.clear();
  const char16_t lone[] = {0xD800, u'a'};
  AppendSearchForm(QStringView(lone, 2), folded);
  // 0xD800 has no partner and passes through unchanged, while 'a' still folds to 0xFF21, the
  // full-width 'Ａ'.
  EXPECT_EQ(folded, (std::vector<char32_t>{0xD800, 0xFF21}));
}

struct ReplaceCase {
  const char16_t* cell;
  const char16_t* search;
  const char16_t* replacement;
  const char16_t* expected;
};

// Matches do not overlap and the replacement is not searched again: "aaa" with "aa" gives "ba",
// and "a" to "aa" gives "aa". A cell with no match comes back as it is.
TEST(SearchMatcher, ReplacesOnlyTheMatchedCharacters) {
  const ReplaceCase cases[] = {
      {u"abab", u"ab", u"x", u"xx"},         {u"aaa", u"aa", u"b", u"ba"},
      {u"ＡＢＣdef", u"abc", u"1", u"1def"}, {u"ｶﾞｷﾞ", u"が", u"X", u"Xｷﾞ"},
      {u"ｶﾞｷﾞ", u"ぎ", u"", u"ｶﾞ"},          {u"xｶﾞｷﾞy", u"がぎ", u"Z", u"xZy"},
      {u"😀ab😀", u"B", u"c", u"😀ac😀"},        {u"a", u"a", u"aa", u"aa"},
      {u"Abc", u"x", u"y", u"Abc"},          {u"カタカナ", u"ｶﾅ", u"な", u"カタな"},
  };
  for (const ReplaceCase& c : cases) {
    SearchMatcher matcher{QStringView(c.search)};
    EXPECT_EQ(matcher.replaced(QStringView(c.cell), QStringView(c.replacement)),
              QString::fromUtf16(c.expected))
        << QString::fromUtf16(c.cell).toStdString();
  }
}

}  // namespace
}  // namespace tavlo
