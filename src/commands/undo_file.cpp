/*
 * Writes and reads the text of undo snapshots. The Append functions build a UTF-8 std::string
 * directly: they escape and encode values in one pass, and they fold runs of equal sizes or row
 * styles into "value*count" lines. SnapshotReader walks that text back. findLineEnd keeps one byte
 * buffer, filled from a device in 1 MiB reads or from an in-memory copy. nextLine decodes each
 * line into a reused UTF-16 buffer, and each typed reader takes exactly one line and parses it. A
 * view that a reader returns is valid only until the next line is read.
 */
#include "commands/undo_file.h"

#include "core/numbers.h"
#include "core/text_codec.h"

#include <QChar>

#include <algorithm>
#include <cstring>

namespace tavlo {

namespace {

constexpr char kHex[] = "0123456789ABCDEF";

// Gives the digit value of one hex character in either case, or -1 for any other character.
int hexValue(QChar ch) {
  const char16_t c = ch.unicode();
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  return -1;
}

// The value of `digits` hex digits at text[at], or -1.
int hexAt(QStringView text, qsizetype at, int digits) {
  // A span that reaches past the end reads as no number, so a cut-off "%u12" at the end of a line
  // stays text.
  if (at + digits > text.size()) return -1;
  int value = 0;
  for (int i = 0; i < digits; ++i) {
    const int digit = hexValue(text[at + i]);
    if (digit < 0) return -1;
    value = value * 16 + digit;
  }
  return value;
}

// A whole line of hex digits as a 32-bit number.
std::optional<std::uint32_t> hexNumber(QStringView text) {
  // At most 8 digits, so the value always fits 32 bits; an empty field is no number either.
  if (text.isEmpty() || text.size() > 8) return std::nullopt;
  std::uint32_t value = 0;
  for (const QChar ch : text) {
    const int digit = hexValue(ch);
    if (digit < 0) return std::nullopt;
    value = value * 16 + static_cast<std::uint32_t>(digit);
  }
  return value;
}

// Writes upper-case hex with no leading zeros and at least one digit: 0 gives "0" and 0x1A3 gives
// "1A3". The digits come out lowest first, so they are written back in reverse; eight places cover
// any 32-bit value.
void appendHex(std::string& out, std::uint32_t value) {
  char digits[8];
  int n = 0;
  do {
    digits[n++] = kHex[value & 0xF];
    value >>= 4;
  } while (value != 0);
  while (n > 0) out.push_back(digits[--n]);
}

}  // namespace

// Each run of equal neighbouring styles becomes one line. Three equal styles with word 0x1F and
// extra 0, then a different one, give "1F 0*3" and then the other style alone, with no count.
void AppendStyleRuns(std::string& out, std::span<const RowStyles::Packed> styles) {
  for (std::size_t i = 0; i < styles.size();) {
    std::size_t end = i + 1;
    while (end < styles.size() && styles[end] == styles[i]) ++end;
    appendHex(out, styles[i].word);
    out.push_back(' ');
    appendHex(out, styles[i].extra);
    if (end - i > 1) {
      out.push_back('*');
      out += std::to_string(end - i);
    }
    out += "\r\n";
    i = end;
  }
}

void AppendSnapshotValue(std::string& out, QStringView text) {
  const char16_t* chars = text.utf16();
  const qsizetype size = text.size();
  for (qsizetype i = 0; i < size; ++i) {
    // Works on UTF-16 units, so a character outside the BMP arrives as two units and is joined
    // below. Only the four ASCII characters that could split a value or a line are escaped: "a,b"
    // gives "a%2Cb".
    const char32_t c = chars[i];
    if (c < 0x80) {
      switch (c) {
        case u'%':
          out += "%25";
          break;
        case u',':
          out += "%2C";
          break;
        case u'\r':
          out += "%0D";
          break;
        case u'\n':
          out += "%0A";
          break;
        default:
          out.push_back(static_cast<char>(c));
      }
    } else if (c < 0x800) {
      // U+0080..U+07FF take two bytes; U+00E9 gives C3 A9.
      out.push_back(static_cast<char>(0xC0 | (c >> 6)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (QChar::isHighSurrogate(c) && i + 1 < size && QChar::isLowSurrogate(chars[i + 1])) {
      // A high surrogate followed by a low one is one code point, written as four bytes; the extra
      // ++i skips the low half.
      const char32_t u = QChar::surrogateToUcs4(static_cast<char16_t>(c), chars[i + 1]);
      ++i;
      out.push_back(static_cast<char>(0xF0 | (u >> 18)));
      out.push_back(static_cast<char>(0x80 | ((u >> 12) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | ((u >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (u & 0x3F)));
    } else if (QChar::isSurrogate(c)) {
      // UTF-8 has no form for half a pair; keep the unit itself.
      out += "%u";
      // Writes the unit's four hex digits, highest first: a lone U+D800 gives "%uD800".
      for (int shift = 12; shift >= 0; shift -= 4) out.push_back(kHex[(c >> shift) & 0xF]);
    } else {
      // Every other unit below U+10000 takes three bytes.
      out.push_back(static_cast<char>(0xE0 | (c >> 12)));
      out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
  }
}

QString UnescapeSnapshotValue(QStringView value) {
  // Most values hold no escape and are copied whole.
  if (!value.contains(u'%')) return value.toString();
  QString text;
  text.reserve(value.size());
  qsizetype i = 0;
  while (i < value.size()) {
    const QChar ch = value[i];
    if (ch == u'%') {
      // "%u" needs four hex digits after it; with fewer, or with non-hex ones, the "%" falls
      // through and is kept as a plain character.
      if (i + 1 < value.size() && value[i + 1] == u'u') {
        if (const int unit = hexAt(value, i + 2, 4); unit >= 0) {
          text += QChar(static_cast<char16_t>(unit));
          i += 6;
          continue;
        }
      } else if (const int byte = hexAt(value, i + 1, 2); byte >= 0) {
        text += QChar(static_cast<char16_t>(byte));
        i += 3;
        continue;
      }
    }
    text += ch;
    ++i;
  }
  return text;
}

// Uses the same run format as AppendStyleRuns: sizes 20, 20, 20, 15 give "20*3" and then "15".
void AppendSizeRuns(std::string& out, std::span<const int> sizes) {
  std::size_t i = 0;
  while (i < sizes.size()) {
    std::size_t end = i + 1;
    while (end < sizes.size() && sizes[end] == sizes[i]) ++end;
    out += std::to_string(sizes[i]);
    if (end - i > 1) {
      out.push_back('*');
      out += std::to_string(end - i);
    }
    out += "\r\n";
    i = end;
  }
}

std::optional<int> SnapshotNumber(QStringView text) {
  // LeadingNumber takes the number from the start of the text, and the result is then rounded half
  // to even. A failure in either step gives nullopt.
  const std::optional<double> number = LeadingNumber(text);
  if (!number) return std::nullopt;
  const std::optional<std::int32_t> rounded = RoundHalfEvenToInt32(*number);
  if (!rounded) return std::nullopt;
  return *rounded;
}

namespace {

// The device is read in 1 MiB pieces.
constexpr qsizetype kReadBytes = qsizetype{1} << 20;

}  // namespace

// Starts with an empty buffer and atEnd_ false, so the first findLineEnd reads from the device.
SnapshotReader::SnapshotReader(QIODevice& device) : device_(&device) {}

// The whole text is encoded at once and atEnd_ is already true, so findLineEnd never reads from
// the null device.
SnapshotReader::SnapshotReader(const QString& text)
    : bytes_(text.toUtf8()), end_(bytes_.size()), atEnd_(true) {}

qsizetype SnapshotReader::findLineEnd() {
  // No byte before `searched` is an LF, so each pass scans only what the last read added.
  qsizetype searched = pos_;
  for (;;) {
    if (const void* found =
            std::memchr(bytes_.constData() + searched, '\n', static_cast<size_t>(end_ - searched)))
      return static_cast<const char*>(found) - bytes_.constData();
    // Leftover bytes with no final LF still form a last line that ends at end_; nothing left gives
    // -1.
    if (atEnd_) return pos_ < end_ ? end_ : -1;
    // Keep the line begun, drop what was read before it, and read on.
    if (pos_ > 0) {
      // Moving the unfinished line to the front keeps the buffer at one read plus the longest
      // line, not the size of the file.
      std::memmove(bytes_.data(), bytes_.constData() + pos_, static_cast<size_t>(end_ - pos_));
      end_ -= pos_;
      pos_ = 0;
    }
    searched = end_;
    // Grows to hold a full read and at least doubles, so a very long line costs few reallocations.
    if (bytes_.size() < end_ + kReadBytes)
      bytes_.resize(std::max(end_ + kReadBytes, bytes_.size() * 2));
    const qint64 got = device_->read(bytes_.data() + end_, kReadBytes);
    // A failed or empty read stops further reading; the next pass then returns what is left.
    if (got <= 0)
      atEnd_ = true;
    else
      end_ += got;
  }
}

std::optional<QStringView> SnapshotReader::nextLine() {
  const qsizetype lineEnd = findLineEnd();
  if (lineEnd < 0) return std::nullopt;
  qsizetype end = lineEnd;
  // Drops only one CR right before the LF, so "12\r\r\n" reads as "12\r".
  if (end > pos_ && bytes_[end - 1] == '\r') --end;
  const QByteArrayView bytes(bytes_.constData() + pos_, end - pos_);
  // For a last line with no LF, lineEnd equals end_, and pos_ stops at end_ rather than passing
  // it.
  pos_ = std::min(lineEnd + 1, end_);
  // line_ only grows, to the line's byte count, so every line reuses the same storage and the next
  // call overwrites the returned view.
  if (line_.size() < static_cast<size_t>(bytes.size()))
    line_.resize(static_cast<size_t>(bytes.size()));
  const qsizetype length = DecodeUtf8(bytes, line_.data());
  return QStringView(line_.data(), length);
}

std::optional<int> SnapshotReader::nextInt() {
  const std::optional<QStringView> line = nextLine();
  if (!line) return std::nullopt;
  return SnapshotNumber(*line);
}

std::optional<QString> SnapshotReader::nextValue() {
  const std::optional<QStringView> line = nextLine();
  if (!line) return std::nullopt;
  return UnescapeSnapshotValue(*line);
}

bool SnapshotReader::nextCells(int count, std::vector<QString>& scratch,
                               std::vector<QStringView>& cells) {
  // Both outputs are cleared first, so views from the previous line must not be used after this
  // call.
  cells.clear();
  scratch.clear();
  const std::optional<QStringView> line = nextLine();
  if (!line) return false;
  // Views into scratch stay valid when it grows: a QString's characters never move with it.
  qsizetype pos = 0;
  // An empty line gives no cells at all, and values past `count` are not read. "a," gives two
  // cells, "a" and an empty one.
  while (static_cast<int>(cells.size()) < count && !line->isEmpty()) {
    qsizetype end = line->indexOf(u',', pos);
    const bool last = end < 0;
    if (last) end = line->size();
    const QStringView value = line->mid(pos, end - pos);
    // Only escaped values are copied; all other cells stay views into line_.
    if (value.contains(u'%')) {
      scratch.push_back(UnescapeSnapshotValue(value));
      cells.push_back(scratch.back());
    } else {
      cells.push_back(value);
    }
    if (last) break;
    pos = end + 1;
  }
  return true;
}

std::optional<SnapshotReader::StyleRun> SnapshotReader::nextStyleRun() {
  const std::optional<QStringView> line = nextLine();
  if (!line) return std::nullopt;
  StyleRun run;
  QStringView text = *line;
  // The count after '*' takes effect only when it is above 1; a missing, unreadable or smaller
  // count leaves the run at 1. The text before '*' is parsed as the style.
  if (const qsizetype star = text.indexOf(u'*'); star >= 0) {
    const std::optional<int> count = SnapshotNumber(text.mid(star + 1));
    if (count && *count > 1) run.count = *count;
    text = text.first(star);
  }
  const qsizetype blank = text.indexOf(u' ');
  // A line with no blank is still a run, with no style.
  if (blank < 0) return run;
  const std::optional<std::uint32_t> word = hexNumber(text.first(blank));
  const std::optional<std::uint32_t> extra = hexNumber(text.sliced(blank + 1));
  // Both halves must be valid hex of at most 8 digits. "1F 0*5" gives word 0x1F, extra 0 and count
  // 5, while "1G 0" gives a run with no style.
  if (word && extra) run.style = RowStyles::Packed{*word, *extra};
  return run;
}

std::optional<SnapshotReader::SizeRun> SnapshotReader::nextSizeRun() {
  const std::optional<QStringView> line = nextLine();
  if (!line) return std::nullopt;
  SizeRun run;
  // The size is read from the whole line, which starts with the number; only the count is cut out
  // after '*'.
  run.size = SnapshotNumber(*line);
  if (const qsizetype star = line->indexOf(u'*'); star >= 0) {
    const std::optional<int> count = SnapshotNumber(line->mid(star + 1));
    if (count && *count > 1) run.count = *count;
  }
  return run;
}

}  // namespace tavlo
