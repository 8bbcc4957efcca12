// Turns one record's bytes into its fields (the rules are in csv_reader.h): decodes them, then
// cuts the text at its delimiter or reads it quote-aware. Holds no state between records, so that
// records may be split on several threads, one splitter each.
#pragma once

#include "core/row_styles.h"
#include "core/text_codec.h"
#include "csvformat/csv_reader.h"

#include <QByteArrayView>
#include <QStringView>

#include <cstdint>
#include <vector>

namespace tavlo {

// How a record's fields were written: which were quoted, and whether the fields so quoted
// give the record's bytes back.
struct CsvFieldShape {
  FieldQuoting quoting = FieldQuoting::None;
  // Blanks skipped before a field, text after a closing quote, a quoted field the record ends
  // in, or a code the encoder writes otherwise.
  bool inexact = false;
};

class CsvFieldSplitter {
 public:
  CsvFieldSplitter(TextEncoding encoding, char16_t delimiter, int maxFields);

  // Decodes bytes into text, which must have room for bytes.size() units; returns the units.
  qsizetype decode(QByteArrayView bytes, char16_t* text, qsizetype* escapes = nullptr) const {
    return decode_(bytes, text, escapes, nullptr);
  }

  // Decodes bytes into text, which must have room for bytes.size() units, and appends the
  // record's fields to views from views[count] on, growing views as needed; count ends past
  // the last field. The views point into text. *escapes grows by the escapes decoded.
  // Returns kNoFailure or kReadTooManyFields (the fields appended are then not the record's).
  // The record's shape goes to shape; when some of its fields but not all were quoted, which
  // ones is appended to quotedBits, one bit per field (bit k % 64 of word k / 64).
  int split(QByteArrayView bytes, char16_t* text, qsizetype* escapes,
            std::vector<QStringView>& views, size_t& count, CsvFieldShape& shape,
            std::vector<std::uint64_t>& quotedBits) const;

 private:
  int cut(char16_t* text, qsizetype length, std::vector<QStringView>& views, size_t& count,
          CsvFieldShape& shape, std::vector<std::uint64_t>& quotedBits) const;
  int splitQuoted(char16_t* text, qsizetype length, std::vector<QStringView>& views, size_t& count,
                  CsvFieldShape& shape, std::vector<std::uint64_t>& quotedBits) const;

  qsizetype (*decode_)(QByteArrayView, char16_t*, qsizetype*, qsizetype*);
  char16_t delimiter_;
  // The delimiter or the quote, whichever is greater: no character above it needs a look.
  char16_t lastSpecial_;
  size_t maxFields_;
};

}  // namespace tavlo
