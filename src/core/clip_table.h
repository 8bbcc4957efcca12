// Clipboard texts as rows of cells, without the clipboard itself.
//
// Blocks this program copies: the cells of each row joined by TAB, every row (the last one too)
// ended by CR LF. A cell holding TAB, CR or LF, or beginning with a quote, is enclosed in quotes
// with its quotes doubled, as spreadsheets write it, so that line breaks inside cells survive
// the trip through the clipboard and other programs read the cells the same way.
//
// Other texts (from other programs, or text selected in the edit line) are read as plain text,
// normalised in this order:
//   0. a text from another program without any CR has Unix line ends: every LF becomes CR
//      (text this program put there keeps its LFs: they are line breaks inside a cell);
//   1. CR LF becomes CR;
//   2. space, ideographic space U+3000, space becomes TAB;
//   3. a CR is appended when the text does not end with one, so that a last line without a
//      line end (or a text of one line) is a row too.
// Then CR ends a row and TAB separates cells; a lone LF inside a text with CRs stays a
// character of its cell.
#pragma once

#include <QString>
#include <QStringView>

#include <vector>

namespace tavlo {

// Where a clipboard text came from: this program marks what it puts on the clipboard, and
// marks a copied block of cells apart from plain text.
enum class ClipOrigin { OtherProgram, ThisProgram, ThisProgramCells };

// Appends one cell of a block text, quoted when it needs to be.
void AppendClipCell(QString& out, QStringView cell);

// Applies the normalisation steps of plain texts above.
void NormalizeClipText(QString& text, ClipOrigin origin = ClipOrigin::OtherProgram);

// Adds to colsLessOne the TABs of the text's first line (up to and including its first CR)
// and to rowsLessOne the number of CRs less one. The caller starts both at 0. For normalised
// plain texts.
void MeasureClipText(QStringView text, int& rowsLessOne, int& colsLessOne);

// A clipboard text split into rows of cells. Only where rows begin is kept; a row's cells are
// split when asked for, so that a text of millions of cells costs little more than the text.
class ClipTable {
 public:
  // Normalises a plain text; a block this program copied is read with its quotes.
  ClipTable(QString text, ClipOrigin origin);
  // A plain text already normalised (normalising is not idempotent: "\r\n\n" becomes "\r\n").
  static ClipTable fromNormalized(QString text);

  // Rows in the text; rows beyond maxRows are counted but not indexed.
  long long rowCount() const { return rowCount_; }
  // The cells of the first row, less one.
  int colsLessOne() const { return firstRowCols_ - 1; }
  // Characters of the text without its last line end: what bounds a paste's work.
  qsizetype length() const { return body_; }

  // The cells of row i (i < min(rowCount(), maxRows)); the views stay valid until the next call.
  const std::vector<QStringView>& cells(long long i) const;

  static constexpr long long maxRows = 1'048'578;

 private:
  ClipTable() = default;
  void indexPlain();
  void indexQuoted();
  void splitQuoted(QStringView line) const;

  QString text_;
  bool quoted_ = false;
  qsizetype body_ = 0;
  long long rowCount_ = 0;
  int firstRowCols_ = 1;
  // Where each indexed row begins and ends (without its line end) in text_.
  std::vector<qsizetype> starts_;
  std::vector<qsizetype> ends_;
  mutable std::vector<QStringView> cells_;
  // Cells with doubled quotes are unquoted into here; reserved per row so it never moves.
  mutable QString unquoted_;
};

}  // namespace tavlo
