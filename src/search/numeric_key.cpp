#include "search/numeric_key.h"

#include "core/numbers.h"
#include "search/sort_order.h"

namespace tavlo {

namespace {

// The ASCII form of a character that can be part of a number, or the character itself.
char16_t AsciiForm(char16_t c) {
  if (c >= u'０' && c <= u'９') return static_cast<char16_t>(u'0' + (c - u'０'));
  switch (c) {
    case u'＋':
      return u'+';
    case u'－':
    case u'\u2212':
      return u'-';
    case u'．':
      return u'.';
    case u'，':
      return u',';
    case u'\u3000':
      return u' ';
    default:
      return c;
  }
}

bool IsAsciiDigit(char16_t c) {
  return c >= u'0' && c <= u'9';
}

bool IsBlank(char16_t c) {
  return c == u' ' || c == u'\t' || c == u'\n';
}

bool IsCurrency(char16_t c) {
  return c == u'￥' || c == u'\u00A5' || c == u'\\';
}

// Whether exactly three digits follow position pos (and no fourth).
bool GroupOfThreeAt(QStringView text, qsizetype pos) {
  for (qsizetype i = 0; i < 3; ++i)
    if (pos + i >= text.size() || !IsAsciiDigit(AsciiForm(text[pos + i].unicode()))) return false;
  return pos + 3 >= text.size() || !IsAsciiDigit(AsciiForm(text[pos + 3].unicode()));
}

// Characters that may continue a number as LeadingNumber reads it; the first other one ends
// the copy, so a long text after a short number costs nothing.
bool MayContinueNumber(char16_t c) {
  return IsAsciiDigit(c) || IsBlank(c) || c == u'+' || c == u'-' || c == u'.' || c == u'&' ||
         (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F') || c == u'h' || c == u'H' ||
         c == u'o' || c == u'O';
}

}  // namespace

std::optional<double> NumericSortKey(QStringView text, std::u16string& scratch) {
  scratch.clear();
  qsizetype pos = 0;
  bool currencySeen = false;
  bool fractionOrExponent = false;
  while (pos < text.size()) {
    const char16_t c = AsciiForm(text[pos].unicode());
    if (!currencySeen && !IsAsciiDigit(c) && IsCurrency(c) &&
        (scratch.empty() || scratch.find_first_not_of(u" \t\n+-") == std::u16string::npos)) {
      currencySeen = true;
      ++pos;
      continue;
    }
    if (c == u',') {
      if (fractionOrExponent || scratch.empty() || !IsAsciiDigit(scratch.back()) ||
          !GroupOfThreeAt(text, pos + 1))
        break;
      ++pos;
      continue;
    }
    if (!MayContinueNumber(c)) break;
    if (c == u'.' || c == u'&' || c == u'e' || c == u'E') fractionOrExponent = true;
    scratch.push_back(c);
    ++pos;
  }
  const QStringView number(scratch.data(), static_cast<qsizetype>(scratch.size()));
  if (!HasLeadingNumber(number)) return std::nullopt;
  return LeadingNumber(number);
}

std::optional<double> NumericSortKey(QStringView text) {
  std::u16string scratch;
  return NumericSortKey(text, scratch);
}

}  // namespace tavlo
