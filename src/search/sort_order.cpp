#include "search/sort_order.h"

#include "core/cell_store.h"
#include "core/numbers.h"
#include "search/search_form.h"

#include <QString>

#include <algorithm>
#include <cstddef>
#include <cstdint>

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
  std::vector<int> others;
  numbers.reserve(order.size());
  for (int offset : order) {
    const QStringView text = key(firstRow + offset);
    const std::optional<double> value = HasLeadingNumber(text) ? LeadingNumber(text) : std::nullopt;
    // A number too large for a double is a failure, not a value: it sorts with the words.
    if (value)
      numbers.push_back({*value, offset});
    else
      others.push_back(offset);
  }
  if (descending)
    std::stable_sort(numbers.begin(), numbers.end(),
                     [](const Entry& a, const Entry& b) { return a.value > b.value; });
  else
    std::stable_sort(numbers.begin(), numbers.end(),
                     [](const Entry& a, const Entry& b) { return a.value < b.value; });
  std::size_t i = 0;
  for (const Entry& entry : numbers) order[i++] = entry.offset;
  for (int offset : others) order[i++] = offset;
}

void SortText(KeyReader& key, int firstRow, bool descending, std::vector<int>& order) {
  // All search forms in one buffer: one allocation however many rows there are.
  std::vector<char32_t> chars;
  std::vector<std::size_t> starts;  // by position in `order`, plus the end
  starts.reserve(order.size() + 1);
  for (int offset : order) {
    starts.push_back(chars.size());
    AppendSearchForm(key(firstRow + offset), chars);
  }
  starts.push_back(chars.size());
  std::vector<std::uint32_t> positions(order.size());
  for (std::size_t i = 0; i < positions.size(); ++i) positions[i] = static_cast<std::uint32_t>(i);
  auto less = [&](std::uint32_t a, std::uint32_t b) {
    return std::lexicographical_compare(chars.begin() + starts[a], chars.begin() + starts[a + 1],
                                        chars.begin() + starts[b], chars.begin() + starts[b + 1]);
  };
  if (descending)
    std::stable_sort(positions.begin(), positions.end(),
                     [&](std::uint32_t a, std::uint32_t b) { return less(b, a); });
  else
    std::stable_sort(positions.begin(), positions.end(), less);
  std::vector<int> sorted(order.size());
  for (std::size_t i = 0; i < positions.size(); ++i) sorted[i] = order[positions[i]];
  order = std::move(sorted);
}

}  // namespace

bool HasLeadingNumber(QStringView text) {
  qsizetype pos = 0;
  char16_t c = PeekPastBlanks(text, pos);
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
  if (c == u'.') {
    ++pos;
    c = PeekPastBlanks(text, pos);
  }
  return IsDigitOfRadix(c, 10);
}

void SortRowOrder(const CellStore& cells, int firstRow, int col, int code,
                  std::vector<int>& order) {
  KeyReader key{cells, col, {}};
  const bool descending = code == kSortCodeNumericDescending || code == kSortCodeTextDescending;
  if (code == kSortCodeNumericAscending || code == kSortCodeNumericDescending)
    SortNumeric(key, firstRow, descending, order);
  else
    SortText(key, firstRow, descending, order);
}

}  // namespace tavlo
