// Matching and replacing a search text in cell texts through their search forms (see
// search_form.h). One matcher serves a whole walk over the sheet: it keeps its scratch buffers,
// so testing a cell allocates nothing once the buffers have grown to the longest cell.
#pragma once

#include <QString>
#include <QStringView>

#include <cstddef>
#include <vector>

namespace tavlo {

class SearchMatcher {
 public:
  explicit SearchMatcher(QStringView searchText);

  // True when the search text has no characters (nothing can be searched for then).
  bool empty() const { return needle_.empty(); }

  // True when the search form of the search text occurs in the search form of the text.
  bool matches(QStringView text);

  // The text with every occurrence of the search text replaced, left to right and without
  // overlap, by the replacement. Positions are matched through the search form and mapped
  // back to the text: only the characters that made up an occurrence are replaced (where a
  // half-width kana and its sound mark made one character, both go), and the rest of the
  // text keeps its case, width and kana.
  QString replaced(QStringView text, QStringView replacement);

 private:
  // Folds the text into folded_, and, when positions are wanted, the text position where each
  // folded character starts into starts_ (with the text's length after the last).
  void fold(QStringView text, bool positions);
  // Index in folded_ of the first occurrence at or after `from`, or folded_.size().
  std::size_t find(std::size_t from) const;

  std::vector<char32_t> needle_;
  std::vector<char32_t> folded_;
  std::vector<qsizetype> starts_;
};

}  // namespace tavlo
