#include "search/search_matcher.h"

#include "search/search_form.h"

#include <algorithm>

namespace tavlo {

SearchMatcher::SearchMatcher(QStringView searchText) {
  AppendSearchForm(searchText, needle_);
}

void SearchMatcher::fold(QStringView text, bool positions) {
  folded_.clear();
  starts_.clear();
  for (qsizetype pos = 0; pos < text.size();) {
    if (positions) starts_.push_back(pos);
    folded_.push_back(FoldNextChar(text, pos));
  }
  if (positions) starts_.push_back(text.size());
}

std::size_t SearchMatcher::find(std::size_t from) const {
  const auto it = std::search(folded_.begin() + static_cast<std::ptrdiff_t>(from), folded_.end(),
                              needle_.begin(), needle_.end());
  return static_cast<std::size_t>(it - folded_.begin());
}

bool SearchMatcher::matches(QStringView text) {
  // Every character of a search form takes at least one UTF-16 unit of its text, so a text
  // of fewer units than the search form has characters cannot hold it.
  if (needle_.empty() || static_cast<std::size_t>(text.size()) < needle_.size()) return false;
  fold(text, false);
  return find(0) < folded_.size();
}

QString SearchMatcher::replaced(QStringView text, QStringView replacement) {
  if (needle_.empty()) return text.toString();
  fold(text, true);
  QString result;
  std::size_t copied = 0;  // folded characters already taken care of
  for (std::size_t at = find(0); at < folded_.size(); at = find(copied)) {
    result += text.mid(starts_[copied], starts_[at] - starts_[copied]);
    result += replacement;
    copied = at + needle_.size();
  }
  if (copied == 0) return text.toString();
  result += text.mid(starts_[copied]);
  return result;
}

}  // namespace tavlo
