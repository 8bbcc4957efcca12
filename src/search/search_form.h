// The search form of a text: the form in which search and sort compare texts, so that letter
// case, character width and katakana versus hiragana make no difference.
//
// One character of the text (one code point; a surrogate pair is one character) becomes one
// character of the search form, by three steps:
//   1. upper case (ASCII and every letter with a simple upper-case mapping, the full-width
//      letters too);
//   2. narrow to wide: ASCII 0x21-0x7E to U+FF01-U+FF5E, the space to the ideographic space
//      U+3000, half-width katakana and punctuation to their full-width forms; a half-width
//      kana followed by the half-width voiced (U+FF9E) or semi-voiced (U+FF9F) sound mark that
//      can take it becomes the one voiced kana (ｶﾞ -> ガ, ﾊﾟ -> パ), the two characters
//      of the text then making one character of the search form;
//   3. katakana to hiragana (ァ..ヶ to ぁ..ゖ, ヽヾ to ゝゞ).
// Everything is done with small tables and arithmetic: no allocation per character or text.
#pragma once

#include <QStringView>

#include <vector>

namespace tavlo {

// Reads the character of `text` at `pos` (which must be < text.size()) and returns its search
// form; `pos` moves past the character, or past the kana and its sound mark.
char32_t FoldNextChar(QStringView text, qsizetype& pos);

// Appends the search form of a text.
void AppendSearchForm(QStringView text, std::vector<char32_t>& out);

// The search form as a text (for display in tests and for callers outside hot loops).
QString SearchFormText(QStringView text);

}  // namespace tavlo
