#include "csvformat/utf16_cesu8_device.h"

#include "core/text_codec.h"

#include <algorithm>
#include <cstring>

namespace tavlo {

Utf16Cesu8Device::Utf16Cesu8Device(QIODevice& source, ByteOrder order, qint64 start)
    : source_(source), order_(order), start_(start) {}

bool Utf16Cesu8Device::open(OpenMode mode) {
  if (mode & WriteOnly) return false;
  if (!source_.seek(start_)) return false;
  return QIODevice::open(mode | Unbuffered);
}

bool Utf16Cesu8Device::seek(qint64 pos) {
  if (pos != 0 || !source_.seek(start_)) return false;
  pending_.clear();
  taken_ = 0;
  oddByte_ = false;
  sourceEnded_ = false;
  oddLastByte_.reset();
  return QIODevice::seek(0);
}

// Transcodes about wanted bytes of the source; false on a read error.
bool Utf16Cesu8Device::fill(qint64 wanted) {
  raw_.resize(static_cast<std::size_t>(wanted) + 1);
  qint64 n = 0;
  if (oddByte_) raw_[n++] = odd_;
  while (n < wanted + (oddByte_ ? 1 : 0)) {
    const qint64 got = source_.read(raw_.data() + n, wanted + (oddByte_ ? 1 : 0) - n);
    if (got < 0) return false;
    if (got == 0) {
      sourceEnded_ = true;
      break;
    }
    n += got;
  }
  oddByte_ = n % 2 != 0;
  if (oddByte_) odd_ = raw_[static_cast<std::size_t>(n - 1)];
  const qint64 even = n & ~qint64{1};
  pending_.resize(even / 2 * 3 + 3);
  char* end = Utf16ToCesu8(QByteArrayView(raw_.data(), even), order_, pending_.data());
  if (sourceEnded_ && oddByte_) {
    // A file of an odd number of bytes: its last byte, as the UTF-16 decoder reads it.
    const auto last = static_cast<unsigned char>(odd_);
    end = UnitToCesu8(OddLastByteUnit(last), end);
    oddByte_ = false;
    oddLastByte_ = last;
  }
  pending_.truncate(end - pending_.data());
  taken_ = 0;
  return true;
}

qint64 Utf16Cesu8Device::readData(char* data, qint64 maxSize) {
  qint64 done = 0;
  while (done < maxSize) {
    if (taken_ == pending_.size()) {
      if (sourceEnded_) break;
      // A unit becomes at most three bytes: ask for about as many as are wanted.
      if (!fill(std::max<qint64>(2, (maxSize - done) / 3 * 2))) return done > 0 ? done : -1;
      if (pending_.isEmpty()) continue;
    }
    const qint64 n = std::min<qint64>(maxSize - done, pending_.size() - taken_);
    std::memcpy(data + done, pending_.constData() + taken_, static_cast<std::size_t>(n));
    taken_ += n;
    done += n;
  }
  return done;
}

}  // namespace tavlo
