/*
 * Picks the field delimiter from a decoded head of text. For each candidate, FieldCounts splits
 * the first lines into field counts with a small quote-aware state machine, and Agreement finds
 * how many lines share the most common count above one. DetectCsvDelimiter keeps the candidate
 * with the most such lines, provided they are more than half. Ties go to TAB for .tsv or .tab
 * names, and otherwise to the candidate earlier in kCsvDelimiters. The result falls back to comma.
 */
#include "csvformat/csv_delimiter.h"

#include <algorithm>
#include <map>
#include <vector>

namespace tavlo {
namespace {

// The number of fields of each non-empty line the delimiter makes, in order.
std::vector<int> FieldCounts(QStringView text, char16_t delimiter, bool cutShort,
                             bool lfEndsLines) {
  // QuoteInQuoted follows a quote inside a quoted field: a second quote makes it an escaped quote,
  // and anything else ends the quoting.
  enum class State { FieldStart, Unquoted, Quoted, QuoteInQuoted };
  std::vector<int> counts;
  State state = State::FieldStart;
  int fields = 1;
  bool empty = true;
  auto endLine = [&] {
    if (!empty) counts.push_back(fields);
    fields = 1;
    empty = true;
    state = State::FieldStart;
  };
  for (qsizetype i = 0; i < text.size(); ++i) {
    // Once kDelimiterProbeLines lines are counted, the rest of the head is ignored.
    if (counts.size() >= static_cast<std::size_t>(kDelimiterProbeLines)) return counts;
    const char16_t c = text[i].unicode();
    const bool lineEnd = c == u'\r' || (lfEndsLines && c == u'\n');
    // Inside quotes, line ends and delimiters are text, so one record may span several lines.
    if (state == State::Quoted) {
      if (c == u'"') state = State::QuoteInQuoted;
      continue;
    }
    if (lineEnd) {
      endLine();
      // CR LF counts as a single line end.
      if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
      continue;
    }
    empty = false;
    if (c == delimiter) {
      ++fields;
      state = State::FieldStart;
    } else if (state == State::FieldStart && c == u'"') {
      state = State::Quoted;
    } else if (state == State::QuoteInQuoted && c == u'"') {
      state = State::Quoted;
    } else if (state == State::FieldStart && c != u' ') {
      state = State::Unquoted;
    } else if (state == State::QuoteInQuoted) {
      state = State::Unquoted;
    }
  }
  // The last line, unless the text was cut inside it and it is not the only one.
  if (!empty && (!cutShort || counts.empty())) counts.push_back(fields);
  return counts;
}

// The number of lines sharing the most common field count above one.
int Agreement(const std::vector<int>& counts) {
  std::map<int, int> lines;
  int best = 0;
  for (const int count : counts)
    if (count > 1) best = std::max(best, ++lines[count]);
  return best;
}

bool HasExtension(QStringView fileName, QStringView extension) {
  return fileName.endsWith(extension, Qt::CaseInsensitive);
}

}  // namespace

char16_t DetectCsvDelimiter(QStringView head, bool cutShort, QStringView fileName,
                            bool lfEndsLines) {
  char16_t preferred = u',';
  if (HasExtension(fileName, u".tsv") || HasExtension(fileName, u".tab")) preferred = u'\t';
  char16_t best = u',';
  int bestScore = 0;
  bool bestPreferred = false;
  for (const char16_t delimiter : kCsvDelimiters) {
    const std::vector<int> counts = FieldCounts(head, delimiter, cutShort, lfEndsLines);
    const int score = Agreement(counts);
    // Four lines with a score of 2 fail, since 2*2 <= 4.
    if (2 * score <= static_cast<int>(counts.size())) continue;
    const bool isPreferred = delimiter == preferred;
    if (score > bestScore || (score == bestScore && isPreferred && !bestPreferred)) {
      best = delimiter;
      bestScore = score;
      bestPreferred = isPreferred;
    }
  }
  return best;
}

}  // namespace tavlo
