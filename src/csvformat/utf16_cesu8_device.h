// A UTF-16 file seen as CESU-8 (utf16_codec.h), so that the CSV reader finds its records by
// their ASCII bytes as in any other encoding. Read-only; seeks only back to the start.
#pragma once

#include "core/utf16_codec.h"

#include <QByteArray>
#include <QIODevice>

#include <optional>
#include <vector>

namespace tavlo {

class Utf16Cesu8Device : public QIODevice {
 public:
  // The UTF-16 text starts at start of source (after its byte-order mark).
  Utf16Cesu8Device(QIODevice& source, ByteOrder order, qint64 start);

  bool open(OpenMode mode) override;
  bool isSequential() const override { return false; }
  // The source's size: about as many bytes as this gives for ASCII text, fewer for Japanese.
  // Good enough for progress, not for sizing buffers.
  qint64 size() const override { return source_.size(); }
  // Only back to 0.
  bool seek(qint64 pos) override;
  // Once the source has been read to its end: its last byte, when it was the first half of a
  // unit whose second half never came (a file of an odd number of bytes).
  std::optional<unsigned char> oddLastByte() const { return oddLastByte_; }

 protected:
  qint64 readData(char* data, qint64 maxSize) override;
  qint64 writeData(const char*, qint64) override { return -1; }

 private:
  bool fill(qint64 wanted);

  QIODevice& source_;
  const ByteOrder order_;
  const qint64 start_;
  std::vector<char> raw_;
  QByteArray pending_;  // transcoded, not yet read
  qsizetype taken_ = 0;
  bool oddByte_ = false;  // raw_ holds the first byte of a unit whose second is still to come
  char odd_ = 0;
  bool sourceEnded_ = false;
  std::optional<unsigned char> oddLastByte_;
};

}  // namespace tavlo
