#include "core/recovery_record.h"

#include "core/sheet_limits.h"

#include <QFile>

#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>

namespace tavlo {
namespace {

constexpr std::uint64_t kHashStart = 14695981039346656037ull;
constexpr std::uint64_t kHashPrime = 1099511628211ull;
// Far more than any path and the few other values need.
constexpr qsizetype kMaxHeaderBytes = 64 * 1024;

std::uint64_t Hash(std::uint64_t hash, const char* bytes, std::size_t size) {
  for (std::size_t i = 0; i < size; ++i) {
    hash ^= static_cast<unsigned char>(bytes[i]);
    hash *= kHashPrime;
  }
  return hash;
}

// Fills the buffer and writes it out when full, hashing what passes.
class RecordOut {
 public:
  RecordOut(int fd, std::vector<char>& buffer) : fd_(fd), buffer_(buffer) {}

  void put(const char* bytes, std::size_t size) {
    while (size > 0 && error_ == 0) {
      if (used_ == buffer_.size()) flush();
      const std::size_t n = std::min(size, buffer_.size() - used_);
      std::memcpy(buffer_.data() + used_, bytes, n);
      used_ += n;
      bytes += n;
      size -= n;
    }
  }
  // The common case, one byte at a time into room there is: no call, no copy loop.
  void put(char c) {
    if (used_ == buffer_.size()) flush();
    if (error_ == 0) buffer_[used_++] = c;
  }
  void putNumber(std::uint64_t value) {
    char digits[24];
    int n = 0;
    do {
      digits[n++] = static_cast<char>('0' + value % 10);
      value /= 10;
    } while (value > 0);
    char text[24];
    for (int i = 0; i < n; ++i) text[i] = digits[n - 1 - i];
    put(text, static_cast<std::size_t>(n));
  }
  void flush() {
    hash_ = Hash(hash_, buffer_.data(), used_);
    const char* p = buffer_.data();
    std::size_t left = used_;
    while (left > 0 && error_ == 0) {
      const ssize_t n = ::write(fd_, p, left);
      if (n < 0) {
        if (errno != EINTR) error_ = errno;
        continue;
      }
      p += n;
      left -= static_cast<std::size_t>(n);
    }
    used_ = 0;
  }
  std::uint64_t hash() const { return hash_; }
  int error() const { return error_; }

 private:
  int fd_;
  std::vector<char>& buffer_;
  std::size_t used_ = 0;
  std::uint64_t hash_ = kHashStart;
  int error_ = 0;
};

bool IsHigh(char16_t u) {
  return u >= 0xD800 && u <= 0xDBFF;
}
bool IsLow(char16_t u) {
  return u >= 0xDC00 && u <= 0xDFFF;
}

// UTF-8 where a lone surrogate is encoded like any other code point below 0x10000.
template <typename Sink>
void EncodeText(QStringView text, Sink&& sink) {
  const qsizetype size = text.size();
  for (qsizetype i = 0; i < size; ++i) {
    const char16_t u = text[i].unicode();
    if (u < 0x80) {
      sink(static_cast<char>(u));
    } else if (u < 0x800) {
      sink(static_cast<char>(0xC0 | (u >> 6)));
      sink(static_cast<char>(0x80 | (u & 0x3F)));
    } else if (IsHigh(u) && i + 1 < size && IsLow(text[i + 1].unicode())) {
      const char32_t cp =
          0x10000 + ((char32_t{u} - 0xD800) << 10) + (text[i + 1].unicode() - 0xDC00);
      ++i;
      sink(static_cast<char>(0xF0 | (cp >> 18)));
      sink(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
      sink(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      sink(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
      sink(static_cast<char>(0xE0 | (u >> 12)));
      sink(static_cast<char>(0x80 | ((u >> 6) & 0x3F)));
      sink(static_cast<char>(0x80 | (u & 0x3F)));
    }
  }
}

// The inverse of EncodeText; false on anything it would not have written.
bool DecodeText(QByteArrayView bytes, QString& text) {
  text.clear();
  text.reserve(bytes.size());
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const qsizetype size = bytes.size();
  auto continuation = [&](qsizetype at) { return at < size && (p[at] & 0xC0) == 0x80; };
  for (qsizetype i = 0; i < size;) {
    const unsigned char b = p[i];
    if (b < 0x80) {
      text.append(QChar(static_cast<char16_t>(b)));
      ++i;
    } else if (b >= 0xC2 && b < 0xE0) {
      if (!continuation(i + 1)) return false;
      text.append(QChar(static_cast<char16_t>(((b & 0x1F) << 6) | (p[i + 1] & 0x3F))));
      i += 2;
    } else if (b >= 0xE0 && b < 0xF0) {
      if (!continuation(i + 1) || !continuation(i + 2)) return false;
      const char16_t u =
          static_cast<char16_t>(((b & 0x0F) << 12) | ((p[i + 1] & 0x3F) << 6) | (p[i + 2] & 0x3F));
      if (u < 0x800) return false;
      text.append(QChar(u));
      i += 3;
    } else if (b >= 0xF0 && b < 0xF5) {
      if (!continuation(i + 1) || !continuation(i + 2) || !continuation(i + 3)) return false;
      const char32_t cp = (char32_t{b & 0x07u} << 18) | (char32_t{p[i + 1] & 0x3Fu} << 12) |
                          (char32_t{p[i + 2] & 0x3Fu} << 6) | (p[i + 3] & 0x3Fu);
      if (cp < 0x10000 || cp > 0x10FFFF) return false;
      text.append(QChar(static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10))));
      text.append(QChar(static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF))));
      i += 4;
    } else {
      return false;
    }
  }
  return true;
}

QByteArray EscapeValue(const QString& value) {
  QByteArray out;
  for (const char c : value.toUtf8()) {
    if (c == '\\')
      out += "\\\\";
    else if (c == '\n')
      out += "\\n";
    else if (c == '\r')
      out += "\\r";
    else
      out += c;
  }
  return out;
}

std::optional<QString> UnescapeValue(QByteArrayView value) {
  QByteArray out;
  for (qsizetype i = 0; i < value.size(); ++i) {
    if (value[i] != '\\') {
      out += value[i];
      continue;
    }
    if (++i == value.size()) return std::nullopt;
    if (value[i] == '\\')
      out += '\\';
    else if (value[i] == 'n')
      out += '\n';
    else if (value[i] == 'r')
      out += '\r';
    else
      return std::nullopt;
  }
  return QString::fromUtf8(out);
}

bool IsKey(QByteArrayView key) {
  if (key.isEmpty() || key.size() > 64) return false;
  for (const char c : key)
    if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-')) return false;
  return true;
}

// A plain decimal number without sign or leading zeros, at most max.
std::optional<qint64> ParseCount(QByteArrayView text, qint64 max) {
  if (text.isEmpty() || text.size() > 12 || (text.size() > 1 && text[0] == '0'))
    return std::nullopt;
  qint64 value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  if (value > max) return std::nullopt;
  return value;
}

QString Damaged() {
  return QStringLiteral("記録が壊れています");
}

}  // namespace

QByteArray RecoveryHeader(const RecoveryFields& fields, int rows, int cols) {
  QByteArray header = QByteArray(kRecoveryMagic) + '\n';
  RecoveryFields all = fields;
  all[QStringLiteral("version")] = QString::number(kRecoveryVersion);
  all[QStringLiteral("rows")] = QString::number(rows);
  all[QStringLiteral("cols")] = QString::number(cols);
  for (const auto& [key, value] : all) header += key.toUtf8() + '=' + EscapeValue(value) + '\n';
  header += '\n';
  return header;
}

int WriteRecoveryRecord(int fd, QByteArrayView header, const CellStore& cells,
                        std::vector<char>& buffer) {
  RecordOut out(fd, buffer);
  out.put(header.data(), static_cast<std::size_t>(header.size()));
  std::uint64_t rowsWritten = 0;
  for (int row = 1; row < cells.rows() && out.error() == 0; ++row) {
    const int count = cells.rowLength(row);
    if (count == 0) continue;
    ++rowsWritten;
    out.putNumber(static_cast<std::uint64_t>(row));
    out.put(' ');
    out.putNumber(static_cast<std::uint64_t>(count));
    out.put('\n');
    for (int col = 1; col <= count; ++col) {
      const QStringView text = cells.view(row, col);
      std::uint64_t length = 0;
      EncodeText(text, [&](char) { ++length; });
      out.putNumber(length);
      out.put(':');
      EncodeText(text, [&](char c) { out.put(c); });
    }
    out.put('\n');
  }
  out.flush();
  // The hash covers everything before the last line, which is written on its own.
  const std::uint64_t hash = out.hash();
  out.put("end ", 4);
  out.putNumber(rowsWritten);
  out.put(' ');
  char hex[16];
  for (int i = 0; i < 16; ++i) hex[i] = "0123456789abcdef"[(hash >> (60 - 4 * i)) & 0xF];
  out.put(hex, 16);
  out.put('\n');
  out.flush();
  return out.error();
}

RecoveryReadResult ReadRecoveryRecord(QByteArrayView bytes) {
  RecoveryReadResult result;
  const QByteArrayView magic(kRecoveryMagic);
  if (!bytes.startsWith(magic) || bytes.size() <= magic.size() || bytes[magic.size()] != '\n') {
    result.failure = QStringLiteral("復元用の記録ではありません");
    return result;
  }
  qsizetype at = magic.size() + 1;
  auto nextLine = [&](qsizetype limit) -> std::optional<QByteArrayView> {
    const qsizetype end = bytes.indexOf('\n', at);
    if (end < 0 || end - at > limit) return std::nullopt;
    const QByteArrayView line = bytes.sliced(at, end - at);
    at = end + 1;
    return line;
  };

  // The header.
  for (;;) {
    if (at > kMaxHeaderBytes) {
      result.failure = Damaged();
      return result;
    }
    const std::optional<QByteArrayView> line = nextLine(kMaxHeaderBytes);
    if (!line) {
      result.failure = QStringLiteral("記録が途中で切れています");
      return result;
    }
    if (line->isEmpty()) break;
    const qsizetype equals = line->indexOf('=');
    const std::optional<QString> value =
        equals < 0 ? std::nullopt : UnescapeValue(line->sliced(equals + 1));
    if (equals < 0 || !IsKey(line->first(equals)) || !value) {
      result.failure = Damaged();
      return result;
    }
    const QString key = QString::fromLatin1(line->first(equals));
    if (!result.fields.emplace(key, *value).second) {
      result.failure = Damaged();
      return result;
    }
  }
  auto field = [&](const char* key) -> QByteArray {
    const auto found = result.fields.find(QString::fromLatin1(key));
    return found == result.fields.end() ? QByteArray() : found->second.toLatin1();
  };
  const std::optional<qint64> version = ParseCount(field("version"), 1'000'000);
  if (!version) {
    result.failure = Damaged();
    return result;
  }
  if (*version > kRecoveryVersion) {
    result.failure = QStringLiteral("新しい版のプログラムが作った記録です");
    return result;
  }
  const std::optional<qint64> rows = ParseCount(field("rows"), kMaxGridRows);
  const std::optional<qint64> cols = ParseCount(field("cols"), kMaxGridCols);
  if (*version < 1 || !rows || !cols || *rows < 1 || *cols < 1) {
    result.failure = Damaged();
    return result;
  }

  // The last line: "end <rows> <hash>", and nothing after it.
  if (!bytes.endsWith('\n')) {
    result.failure = QStringLiteral("記録が途中で切れています");
    return result;
  }
  const qsizetype lastStart = bytes.lastIndexOf('\n', bytes.size() - 2) + 1;
  const QByteArrayView last = bytes.sliced(lastStart, bytes.size() - 1 - lastStart);
  if (lastStart < at || !last.startsWith("end ") || last.size() < 4 + 1 + 1 + 16 ||
      last[last.size() - 17] != ' ') {
    result.failure = QStringLiteral("記録が途中で切れています");
    return result;
  }
  const std::optional<qint64> rowsWritten = ParseCount(last.sliced(4, last.size() - 21), *rows);
  std::uint64_t stored = 0;
  for (const char c : last.last(16)) {
    const int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
    if (digit < 0) {
      result.failure = Damaged();
      return result;
    }
    stored = stored << 4 | static_cast<std::uint64_t>(digit);
  }
  if (!rowsWritten ||
      Hash(kHashStart, bytes.data(), static_cast<std::size_t>(lastStart)) != stored) {
    result.failure = Damaged();
    return result;
  }

  // The cells.
  CellStore cells;
  cells.resize(static_cast<int>(*rows), static_cast<int>(*cols));
  std::vector<QString> texts;
  std::vector<QStringView> views;
  qint64 previousRow = 0;
  qint64 rowsRead = 0;
  while (at < lastStart) {
    const std::optional<QByteArrayView> line = nextLine(32);
    const qsizetype space = line ? line->indexOf(' ') : -1;
    const std::optional<qint64> row =
        space < 0 ? std::nullopt : ParseCount(line->first(space), *rows - 1);
    const std::optional<qint64> count =
        space < 0 ? std::nullopt : ParseCount(line->sliced(space + 1), *cols - 1);
    if (!row || !count || *row <= previousRow || *count < 1) {
      result.failure = Damaged();
      return result;
    }
    previousRow = *row;
    texts.resize(static_cast<std::size_t>(*count));
    views.resize(static_cast<std::size_t>(*count));
    for (qint64 i = 0; i < *count; ++i) {
      // The length has at most 12 digits: no need to look further for its colon.
      const qsizetype near = bytes.sliced(at, std::min<qsizetype>(13, lastStart - at)).indexOf(':');
      const qsizetype colon = near < 0 ? -1 : at + near;
      const std::optional<qint64> length =
          colon < 0 || colon > lastStart ? std::nullopt
                                         : ParseCount(bytes.sliced(at, colon - at), lastStart);
      if (!length || *length > lastStart - colon - 1 ||
          !DecodeText(bytes.sliced(colon + 1, *length), texts[static_cast<std::size_t>(i)])) {
        result.failure = Damaged();
        return result;
      }
      views[static_cast<std::size_t>(i)] = texts[static_cast<std::size_t>(i)];
      at = colon + 1 + *length;
    }
    if (at >= lastStart || bytes[at] != '\n') {
      result.failure = Damaged();
      return result;
    }
    ++at;
    cells.setRowCells(static_cast<int>(*row), 1, views);
    ++rowsRead;
  }
  if (rowsRead != *rowsWritten) {
    result.failure = Damaged();
    return result;
  }
  result.cells = std::move(cells);
  return result;
}

RecoveryReadResult ReadRecoveryFile(const QString& path) {
  QFile file(path);
  RecoveryReadResult result;
  if (!file.open(QIODevice::ReadOnly)) {
    result.failure = file.errorString();
    return result;
  }
  // Every cell of the biggest sheet with a few bytes each: anything larger is no record.
  constexpr qint64 kMaxRecordBytes = qint64{8} << 30;
  if (file.size() > kMaxRecordBytes) {
    result.failure = QStringLiteral("記録が大きすぎます");
    return result;
  }
  const QByteArray bytes = file.readAll();
  return ReadRecoveryRecord(bytes);
}

}  // namespace tavlo
