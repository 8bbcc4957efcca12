/*
 * Turns clipboard text into rows of cells, and cells back into block text. A ClipTable handles
 * plain text by normalising it and splitting rows at each CR. A block this program copied is
 * instead scanned with a quote-aware state machine. Either way, only each row's start and end in
 * text_ are kept. cells() splits one row on demand into the shared cells_ buffer, unquoting
 * through unquoted_, so each call invalidates the views from the previous one.
 */
#include "core/clip_table.h"

#include <algorithm>
#include <stdexcept>

namespace tavlo {

namespace {

// Only a leading quote counts, because the readers open a quoted field only at a cell's start; a
// cell such as say "hi" goes out unquoted and comes back unchanged.
bool needsQuotes(QStringView cell) {
  if (cell.startsWith(u'"')) return true;
  return std::any_of(cell.begin(), cell.end(),
                     [](QChar c) { return c == u'\t' || c == u'\r' || c == u'\n'; });
}

}  // namespace

void AppendClipCell(QString& out, QStringView cell) {
  if (!needsQuotes(cell)) {
    out += cell;
    return;
  }
  out += u'"';
  for (const QChar c : cell) {
    if (c == u'"') out += u'"';
    out += c;
  }
  out += u'"';
}

void NormalizeClipText(QString& text, ClipOrigin origin) {
  // Text from Linux programs ends its lines with LF alone; without any CR, an LF is a line end.
  if (origin == ClipOrigin::OtherProgram && !text.contains(u'\r')) text.replace(u'\n', u'\r');
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\r"));
  text.replace(QStringLiteral(" \u3000 "), QStringLiteral("\t"));
  if (!text.endsWith(u'\r')) text += u'\r';
}

// Example: "a\tb\rc\r" adds 1 to colsLessOne and 1 to rowsLessOne. A text without any CR leaves
// colsLessOne alone and lowers rowsLessOne by one.
void MeasureClipText(QStringView text, int& rowsLessOne, int& colsLessOne) {
  const qsizetype firstEnd = text.indexOf(u'\r');
  if (firstEnd >= 0) colsLessOne += static_cast<int>(text.left(firstEnd + 1).count(u'\t'));
  rowsLessOne += static_cast<int>(text.count(u'\r')) - 1;
}

ClipTable::ClipTable(QString text, ClipOrigin origin)
    : text_(std::move(text)), quoted_(origin == ClipOrigin::ThisProgramCells) {
  // Cell blocks skip normalisation: CRs and LFs inside their quotes are cell content, and the scan
  // itself treats CR, LF or CR LF as a row end.
  if (quoted_) {
    indexQuoted();
  } else {
    NormalizeClipText(text_, origin);
    indexPlain();
  }
}

ClipTable ClipTable::fromNormalized(QString text) {
  ClipTable table;
  table.text_ = std::move(text);
  if (!table.text_.endsWith(u'\r')) table.text_ += u'\r';
  table.indexPlain();
  return table;
}

void ClipTable::indexPlain() {
  // The text always ends with a CR here, so body_ leaves it out and ends_.front() exists. Example:
  // "a\tb\rc\r" gives rows [0,3) and [4,5), rowCount_ 2, firstRowCols_ 2, body_ 5.
  body_ = text_.size() - 1;
  const QStringView text = text_;
  qsizetype start = 0;
  for (qsizetype end = text.indexOf(u'\r'); end >= 0; end = text.indexOf(u'\r', start)) {
    // Rows past maxRows are still counted, so rowCount() reports the full size, but they get no
    // index and cells() refuses them.
    if (rowCount_ < maxRows) {
      starts_.push_back(start);
      ends_.push_back(end);
    }
    ++rowCount_;
    start = end + 1;
  }
  firstRowCols_ = static_cast<int>(text.first(ends_.front()).count(u'\t')) + 1;
}

void ClipTable::indexQuoted() {
  const QStringView text = text_;
  const qsizetype size = text.size();
  qsizetype start = 0;
  bool fieldStart = true, inQuotes = false;
  auto endRow = [&](qsizetype end) {
    if (rowCount_ < maxRows) {
      starts_.push_back(start);
      ends_.push_back(end);
    }
    ++rowCount_;
  };
  qsizetype i = 0;
  while (i < size) {
    const QChar c = text[i];
    if (inQuotes) {
      if (c == u'"') {
        if (i + 1 < size && text[i + 1] == u'"')
          ++i;
        else
          inQuotes = false;
      }
      ++i;
      continue;
    }
    if (c == u'\r' || c == u'\n') {
      endRow(i);
      body_ = i;
      i += c == u'\r' && i + 1 < size && text[i + 1] == u'\n' ? 2 : 1;
      start = i;
      fieldStart = true;
      continue;
    }
    // A quote opens a quoted field only at a row's start or right after a TAB, as in splitQuoted.
    if (fieldStart && c == u'"') inQuotes = true;
    fieldStart = c == u'\t';
    ++i;
  }
  // A last row without a line end (a quote left open runs to the end of the text) is a row too.
  if (start < size || rowCount_ == 0) {
    endRow(size);
    body_ = size;
  }
  // Safe because the branch above guarantees at least one row, even for an empty text.
  firstRowCols_ = static_cast<int>(cells(0).size());
}

const std::vector<QStringView>& ClipTable::cells(long long i) const {
  if (i < 0 || i >= std::min(rowCount_, maxRows)) throw std::out_of_range("clipboard row");
  const auto row = static_cast<std::size_t>(i);
  const QStringView line = QStringView(text_).sliced(starts_[row], ends_[row] - starts_[row]);
  cells_.clear();
  if (quoted_) {
    splitQuoted(line);
  } else {
    for (const QStringView cell : line.tokenize(u'\t')) cells_.push_back(cell);
  }
  return cells_;
}

void ClipTable::splitQuoted(QStringView line) const {
  // Unquoted text is never longer than its line, so this reserve keeps unquoted_ from reallocating
  // and the views of earlier cells in the row stay valid.
  if (line.contains(u'"')) {
    unquoted_.clear();
    unquoted_.reserve(line.size());
  }
  const qsizetype size = line.size();
  qsizetype i = 0;
  while (true) {
    if (i < size && line[i] == u'"') {
      const qsizetype from = unquoted_.size();
      // Example: the line "a""b"x TAB c gives the cells a"bx and c; a quote left unclosed runs to
      // the line's end.
      for (++i; i < size; ++i) {
        if (line[i] == u'"') {
          if (i + 1 < size && line[i + 1] == u'"') {
            ++i;
          } else {
            ++i;
            break;
          }
        }
        unquoted_ += line[i];
      }
      // Text after the closing quote belongs to the cell as it stands.
      while (i < size && line[i] != u'\t') unquoted_ += line[i++];
      cells_.push_back(QStringView(unquoted_).sliced(from, unquoted_.size() - from));
    } else {
      const qsizetype from = i;
      while (i < size && line[i] != u'\t') ++i;
      cells_.push_back(line.sliced(from, i - from));
    }
    // A line ending in TAB loops once more and yields a trailing empty cell; an empty line yields
    // one empty cell.
    if (i >= size) break;
    ++i;  // the TAB
  }
}

}  // namespace tavlo
