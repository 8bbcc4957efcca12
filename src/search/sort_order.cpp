/*
 * Computes a stable row order for one key column without copying rows. SortRowOrder picks numeric
 * or text sorting from the code, and KeyReader supplies each row's key cell to it. Both sorts
 * split the offsets into keyed entries and empty keys. They sort only the keyed entries, then
 * write them back into the same order vector, followed by the non-numbers (numeric sort only) and
 * then the blanks. HasLeadingNumber tells a key that LeadingNumber truly reads from one that only
 * yields its 0.
 */
#include "search/sort_order.h"

#include "core/cell_store.h"
#include "core/numbers.h"
#include "search/collation_keys.h"
#include "search/numeric_key.h"

#include <QString>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

namespace tavlo {

namespace {

bool IsBlank(char16_t c) {
  return c == u' ' || c == u'\t' || c == u'\n';
}

// The next character that is not a blank at or after pos, or 0 at the end.
char16_t PeekPastBlanks(QStringView text, qsizetype& pos) {
  while (pos < text.size() && IsBlank(text[pos].unicode())) ++pos;
  return pos < text.size() ? text[pos].unicode() : u'\0';
}

// Any radix other than 8 or 16 is read as decimal.
bool IsDigitOfRadix(char16_t c, int radix) {
  if (radix == 8) return c >= u'0' && c <= u'7';
  if (radix == 16)
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
  return c >= u'0' && c <= u'9';
}

// A key cell's text without making a text of it, except for the header column.
struct KeyReader {
  const CellStore& cells;
  int col;
  QString scratch;

  // Columns from 1 are viewed in the store without a copy. Column 0 is built as text into scratch,
  // so its view lasts only until the next call.
  QStringView operator()(int row) {
    if (col >= 1) return cells.view(row, col);
    scratch = cells.text(row, 0);
    return scratch;
  }
};

void SortNumeric(KeyReader& key, int firstRow, bool descending, std::vector<int>& order) {
  struct Entry {
    double value;
    int offset;
  };
  std::vector<Entry> numbers;
  std::vector<int> words;
  std::vector<int> blanks;
  numbers.reserve(order.size());
  std::u16string scratch;
  for (int offset : order) {
    const QStringView text = key(firstRow + offset);
    // Empty keys keep their incoming order and are written last.
    if (text.isEmpty()) {
      blanks.push_back(offset);
      continue;
    }
    // A number too large for a double is a failure, not a value: it sorts with the words.
    if (const std::optional<double> value = NumericSortKey(text, scratch))
      numbers.push_back({*value, offset});
    else
      words.push_back(offset);
  }
  // Descending reverses only the numbers, and stable_sort keeps equal numbers in their incoming
  // order. Keys "5", "x", "", "10" sorted descending give 10, 5, x, then the blank.
  if (descending)
    std::stable_sort(numbers.begin(), numbers.end(),
                     [](const Entry& a, const Entry& b) { return a.value > b.value; });
  else
    std::stable_sort(numbers.begin(), numbers.end(),
                     [](const Entry& a, const Entry& b) { return a.value < b.value; });
  std::size_t i = 0;
  for (const Entry& entry : numbers) order[i++] = entry.offset;
  for (int offset : words) order[i++] = offset;
  for (int offset : blanks) order[i++] = offset;
}

void SortText(KeyReader& key, int firstRow, bool descending, std::vector<int>& order) {
  CollationKeys keys;
  struct Entry {
    std::uint64_t prefix;
    std::uint32_t key;  // index into keys, which is also the position in `order`
  };
  std::vector<Entry> texts;
  std::vector<int> textOffsets;  // by key
  std::vector<int> blanks;
  texts.reserve(order.size());
  textOffsets.reserve(order.size());
  for (int offset : order) {
    const QStringView text = key(firstRow + offset);
    if (text.isEmpty()) {
      blanks.push_back(offset);
      continue;
    }
    // The index is the count before add, so each entry's key equals its position before sorting.
    const auto index = static_cast<std::uint32_t>(keys.size());
    keys.add(text);
    textOffsets.push_back(offset);
    texts.push_back({keys.prefix(index), index});
  }
  // Equal keys are ordered by their first position, which keeps the sort stable with the
  // faster unstable sort.
  auto compare = [&](const Entry& a, const Entry& b) {
    // Differing prefixes decide without reading the key bytes. Equal prefixes, such as keys
    // sharing their first eight bytes or a short key padded with zeros, fall through to the full
    // byte and length comparison.
    if (a.prefix != b.prefix) return a.prefix < b.prefix ? -1 : 1;
    return keys.compare(a.key, b.key);
  };
  if (descending)
    std::sort(texts.begin(), texts.end(), [&](const Entry& a, const Entry& b) {
      const int c = compare(a, b);
      // Only the key order is reversed: ties still go by ascending key index, so equal keys keep
      // their order.
      return c != 0 ? c > 0 : a.key < b.key;
    });
  else
    std::sort(texts.begin(), texts.end(), [&](const Entry& a, const Entry& b) {
      const int c = compare(a, b);
      return c != 0 ? c < 0 : a.key < b.key;
    });
  std::size_t i = 0;
  // textOffsets maps a key index back to its row offset.
  for (const Entry& entry : texts) order[i++] = textOffsets[entry.key];
  for (int offset : blanks) order[i++] = offset;
}

}  // namespace

bool HasLeadingNumber(QStringView text) {
  qsizetype pos = 0;
  char16_t c = PeekPastBlanks(text, pos);
  // After & must come H/h or O/o and then a digit of that radix, with blanks allowed between. "& h
  // 1F" is true, and "&O9" is false because 9 is no octal digit.
  if (c == u'&') {
    ++pos;
    const char16_t radix = PeekPastBlanks(text, pos);
    if (radix != u'H' && radix != u'h' && radix != u'O' && radix != u'o') return false;
    ++pos;
    return IsDigitOfRadix(PeekPastBlanks(text, pos), radix == u'O' || radix == u'o' ? 8 : 16);
  }
  if (c == u'+' || c == u'-') {
    ++pos;
    c = PeekPastBlanks(text, pos);
  }
  // One point may follow the sign: "-.5" is true, "-." is false.
  if (c == u'.') {
    ++pos;
    c = PeekPastBlanks(text, pos);
  }
  return IsDigitOfRadix(c, 10);
}

void SortRowOrder(const CellStore& cells, int firstRow, int col, int code,
                  std::vector<int>& order) {
  KeyReader key{cells, col, {}};
  // Any code other than 3 or 4 takes the text path.
  const bool descending = code == kSortCodeNumericDescending || code == kSortCodeTextDescending;
  if (code == kSortCodeNumericAscending || code == kSortCodeNumericDescending)
    SortNumeric(key, firstRow, descending, order);
  else
    SortText(key, firstRow, descending, order);
}

bool IsIdentityOrder(const std::vector<int>& order) {
  for (std::size_t i = 0; i < order.size(); ++i)
    if (order[i] != static_cast<int>(i)) return false;
  // An empty order also counts as the identity.
  return true;
}

}  // namespace tavlo
