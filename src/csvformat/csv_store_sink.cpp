/*
 * Stores each line the reader hands over in a cell grid, one row per line with fields from column
 * 1, after a cost check that can refuse it for good. It also tallies line ends, field counts and
 * quoting, from which style() derives the file's prevailing style once reading is done.
 */
#include "csvformat/csv_store_sink.h"

#include <algorithm>

namespace tavlo {

bool CsvStoreSink::addRow(int line, std::span<const QStringView> fields) {
  return addShapedRow(line, fields, CsvRecordShape());
}

bool CsvStoreSink::addShapedRow(int line, std::span<const QStringView> fields,
                                const CsvRecordShape& shape) {
  if (stopped() || !affordable(fields)) return false;
  grow(line, static_cast<int>(fields.size()));
  store(line, fields, shape);
  return true;
}

int CsvStoreSink::addRows(const CsvRowBatch& rows) {
  if (stopped()) return 0;
  int taken = 0;
  while (taken < rows.size() && affordable(rows.fields(taken))) ++taken;
  if (taken == 0) return 0;
  int widest = 0;
  for (int i = 0; i < taken; ++i)
    widest = std::max(widest, static_cast<int>(rows.fields(i).size()));
  // Grows once per batch, sized by its last line and its widest line.
  grow(rows.firstLine() + taken - 1, widest);
  for (int i = 0; i < taken; ++i) store(rows.firstLine() + i, rows.fields(i), rows.shape(i));
  return taken;
}

bool CsvStoreSink::affordable(std::span<const QStringView> fields) {
  if (!cost_) return true;
  cost_->addRow(fields);
  if (!cost_->fits()) tooBig_ = true;
  return !tooBig_;
}

void CsvStoreSink::grow(int lastLine, int widest) {
  const int rows = std::max(cells_.rows(), lastLine + 2);
  const int cols = std::max(cells_.cols(), widest + 2);
  if (rows != cells_.rows() || cols != cells_.cols()) cells_.resize(rows, cols);
}

void CsvStoreSink::store(int line, std::span<const QStringView> fields,
                         const CsvRecordShape& shape) {
  if (!fields.empty()) cells_.setRowCells(line, 1, fields);
  const int count = static_cast<int>(fields.size());
  cells_.styles().setFromFile(line, shape.lineEnd, shape.quoting, count, shape.quotedBits,
                              shape.inexact ? shape.bytes : QByteArrayView());
  ++lineEnds_[static_cast<std::size_t>(shape.lineEnd)];
  lastLineEnd_ = shape.lineEnd;
  if (static_cast<std::size_t>(count) >= fieldCounts_.size())
    fieldCounts_.resize(static_cast<std::size_t>(count) + 1);
  ++fieldCounts_[static_cast<std::size_t>(count)];
  // Empty records count as neither quoted nor unquoted, so they leave allQuoted unaffected.
  if (count > 0) {
    if (shape.quoting == FieldQuoting::All)
      ++quotedLines_;
    else
      unquotedLines_ = true;
  }
}

FileStyle CsvStoreSink::style(TextEncoding encoding, char16_t delimiter) const {
  FileStyle style;
  style.fromFile = true;
  style.encoding = encoding;
  style.delimiter = delimiter;
  style.finalLineEnd = lastLineEnd_ != LineEnd::None;
  int most = 0;
  for (const LineEnd end : {LineEnd::CrLf, LineEnd::Lf, LineEnd::Cr}) {
    const int count = lineEnds_[static_cast<std::size_t>(end)];
    // Strict > gives a tie to the earlier of CR LF, LF, CR; with no lines the default line end
    // stays.
    if (count > most) {
      most = count;
      style.lineEnd = end;
    }
  }
  most = 0;
  for (std::size_t n = 0; n < fieldCounts_.size(); ++n) {
    // A tie goes to the smaller field count.
    if (fieldCounts_[n] > most) {
      most = fieldCounts_[n];
      style.fieldCount = static_cast<int>(n);
    }
  }
  style.allQuoted = quotedLines_ > 0 && !unquotedLines_;
  return style;
}

FileStyle CsvStoreSink::style(const CsvReadResult& result) const {
  FileStyle file = style(result.encoding, result.delimiter);
  file.oddLastByte = result.oddLastByte;
  return file;
}

}  // namespace tavlo
