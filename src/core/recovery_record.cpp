#include "core/recovery_record.h"

#include "core/sheet_limits.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/stat.h>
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
// Written straight into the text's own buffer, which keeps its room from one cell to the next:
// a record holds millions of cells.
bool DecodeText(QByteArrayView bytes, QString& text) {
  const qsizetype size = bytes.size();
  // No sequence gives more UTF-16 units than it has bytes.
  text.resize(size);
  char16_t* out = reinterpret_cast<char16_t*>(text.data());
  qsizetype n = 0;
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  auto continuation = [&](qsizetype at) { return at < size && (p[at] & 0xC0) == 0x80; };
  for (qsizetype i = 0; i < size;) {
    const unsigned char b = p[i];
    if (b < 0x80) {
      out[n++] = b;
      ++i;
    } else if (b >= 0xC2 && b < 0xE0) {
      if (!continuation(i + 1)) return false;
      out[n++] = static_cast<char16_t>(((b & 0x1F) << 6) | (p[i + 1] & 0x3F));
      i += 2;
    } else if (b >= 0xE0 && b < 0xF0) {
      if (!continuation(i + 1) || !continuation(i + 2)) return false;
      const char16_t u =
          static_cast<char16_t>(((b & 0x0F) << 12) | ((p[i + 1] & 0x3F) << 6) | (p[i + 2] & 0x3F));
      if (u < 0x800) return false;
      out[n++] = u;
      i += 3;
    } else if (b >= 0xF0 && b < 0xF5) {
      if (!continuation(i + 1) || !continuation(i + 2) || !continuation(i + 3)) return false;
      const char32_t cp = (char32_t{b & 0x07u} << 18) | (char32_t{p[i + 1] & 0x3Fu} << 12) |
                          (char32_t{p[i + 2] & 0x3Fu} << 6) | (p[i + 3] & 0x3Fu);
      if (cp < 0x10000 || cp > 0x10FFFF) return false;
      out[n++] = static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10));
      out[n++] = static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF));
      i += 4;
    } else {
      return false;
    }
  }
  text.resize(n);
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
    const int width = cells.rowLength(row);
    int count = 0;
    for (int col = 1; col <= width; ++col) count += cells.view(row, col).isEmpty() ? 0 : 1;
    if (count == 0) continue;
    ++rowsWritten;
    out.putNumber(static_cast<std::uint64_t>(row));
    out.put(' ');
    out.putNumber(static_cast<std::uint64_t>(count));
    out.put('\n');
    int previous = 0;
    for (int col = 1; col <= width; ++col) {
      const QStringView text = cells.view(row, col);
      if (text.isEmpty()) continue;
      if (col != previous + 1) {
        out.putNumber(static_cast<std::uint64_t>(col));
        out.put('>');
      }
      previous = col;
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

namespace {

// A record's bytes as the reader takes them: all in memory, or pulled from a file in pieces
// so that only the cells read, not the record too, are held. Hashes what it lets go of.
class RecordSource {
 public:
  explicit RecordSource(QByteArrayView bytes) : size_(bytes.size()), view_(bytes) {}
  RecordSource(int fd, qint64 size) : fd_(fd), size_(size) {}

  // Makes n bytes from the current position visible, or all there are before the end;
  // returns how many are.
  qsizetype ensure(qsizetype n) {
    if (available() >= n) [[likely]]
      return n;
    return fill(n);
  }
  const char* data() const { return view_.data() + pos_; }
  qsizetype available() const { return view_.size() - pos_; }
  void skip(qsizetype n) { pos_ += n; }
  // The length of the line at the current position, when it ends within limit bytes.
  std::optional<qsizetype> lineLength(qsizetype limit) {
    const qsizetype seen = ensure(limit + 1);
    const qsizetype end = QByteArrayView(data(), seen).indexOf('\n');
    if (end < 0) return std::nullopt;
    return end;
  }
  // The hash of everything before the current position.
  std::uint64_t hashSoFar() {
    hashUpTo(pos_);
    return hash_;
  }
  int error() const { return error_; }

 private:
  static constexpr qsizetype kPieceBytes = qsizetype{4} << 20;

  qsizetype fill(qsizetype n) {
    if (fd_ < 0 || ended_) return std::min(available(), n);
    // Let go of what was read; keep the rest at the front.
    hashUpTo(pos_);
    owned_.remove(0, pos_);
    hashed_ -= pos_;
    released_ += pos_;
    pos_ = 0;
    // Never more than the file holds, whatever a damaged length asks for.
    const qsizetype want =
        std::min<qint64>(std::max<qsizetype>(n, kPieceBytes), size_ - released_ + 1);
    while (owned_.size() < want && !ended_) {
      const qsizetype had = owned_.size();
      owned_.resize(want);
      const ssize_t got = ::read(fd_, owned_.data() + had, static_cast<std::size_t>(want - had));
      if (got < 0 && errno == EINTR) {
        owned_.resize(had);
        continue;
      }
      owned_.resize(had + std::max<qsizetype>(got, 0));
      if (got <= 0) {
        ended_ = true;
        if (got < 0) error_ = errno;
      }
    }
    view_ = owned_;
    return std::min(available(), n);
  }

  void hashUpTo(qsizetype at) {
    if (at <= hashed_) return;
    hash_ = Hash(hash_, view_.data() + hashed_, static_cast<std::size_t>(at - hashed_));
    hashed_ = at;
  }

  int fd_ = -1;
  qint64 size_ = 0;      // of the whole record
  qint64 released_ = 0;  // bytes let go of before the buffer's start
  QByteArray owned_;
  QByteArrayView view_;
  qsizetype pos_ = 0;
  qsizetype hashed_ = 0;
  std::uint64_t hash_ = kHashStart;
  bool ended_ = false;
  int error_ = 0;
};

// A decimal number of at most 12 digits at the current position, ended by one of the given
// characters, which is passed too; nullopt for anything else.
std::optional<qint64> TakeNumber(RecordSource& in, char end1, char end2, char& ended, qint64 max) {
  const qsizetype seen = in.ensure(13);
  const QByteArrayView near(in.data(), seen);
  qsizetype at = 0;
  while (at < seen && near[at] >= '0' && near[at] <= '9') ++at;
  if (at == seen || (near[at] != end1 && near[at] != end2)) return std::nullopt;
  const std::optional<qint64> value = ParseCount(near.first(at), max);
  if (value) {
    ended = near[at];
    in.skip(at + 1);
  }
  return value;
}

RecoveryReadResult ReadRecord(RecordSource& in, const SheetCost& budget) {
  RecoveryReadResult result;
  auto fail = [&](QString why) {
    result.failure =
        in.error() != 0 ? QString::fromLocal8Bit(std::strerror(in.error())) : std::move(why);
    result.cells = CellStore();
    return std::move(result);
  };
  const QString cutOff = QStringLiteral("記録が途中で切れています");
  const QByteArrayView magic(kRecoveryMagic);
  if (in.ensure(magic.size() + 1) <= magic.size() ||
      !QByteArrayView(in.data(), magic.size()).startsWith(magic) || in.data()[magic.size()] != '\n')
    return fail(QStringLiteral("復元用の記録ではありません"));
  in.skip(magic.size() + 1);

  // The header.
  for (qsizetype headerBytes = 0;;) {
    const std::optional<qsizetype> length = in.lineLength(kMaxHeaderBytes - headerBytes);
    if (!length) return fail(in.available() > kMaxHeaderBytes - headerBytes ? Damaged() : cutOff);
    const QByteArrayView line(in.data(), *length);
    in.skip(*length + 1);
    headerBytes += *length + 1;
    if (line.isEmpty()) break;
    const qsizetype equals = line.indexOf('=');
    const std::optional<QString> value =
        equals < 0 ? std::nullopt : UnescapeValue(line.sliced(equals + 1));
    if (equals < 0 || !IsKey(line.first(equals)) || !value) return fail(Damaged());
    if (!result.fields.emplace(QString::fromLatin1(line.first(equals)), *value).second)
      return fail(Damaged());
  }
  auto field = [&](const char* key) -> QByteArray {
    const auto found = result.fields.find(QString::fromLatin1(key));
    return found == result.fields.end() ? QByteArray() : found->second.toLatin1();
  };
  const std::optional<qint64> version = ParseCount(field("version"), 1'000'000);
  if (!version) return fail(Damaged());
  if (*version > kRecoveryVersion)
    return fail(QStringLiteral("新しい版のプログラムが作った記録です"));
  const std::optional<qint64> rows = ParseCount(field("rows"), kMaxGridRows);
  const std::optional<qint64> cols = ParseCount(field("cols"), kMaxGridCols);
  if (*version < 1 || !rows || !cols || *rows < 1 || *cols < 1) return fail(Damaged());

  // The cells, row by row, until the last line.
  CellStore cells;
  cells.resize(static_cast<int>(*rows), static_cast<int>(*cols));
  SheetCost cost = budget;
  std::vector<QString> texts;
  std::vector<QStringView> views;
  qint64 previousRow = 0;
  qint64 rowsRead = 0;
  for (;;) {
    if (in.ensure(4) < 4) return fail(cutOff);
    if (QByteArrayView(in.data(), 4).startsWith("end ")) break;
    const std::optional<qsizetype> length = in.lineLength(32);
    if (!length) return fail(Damaged());
    const QByteArrayView line(in.data(), *length);
    const qsizetype space = line.indexOf(' ');
    const std::optional<qint64> row =
        space < 0 ? std::nullopt : ParseCount(line.first(space), *rows - 1);
    const std::optional<qint64> count =
        space < 0 ? std::nullopt : ParseCount(line.sliced(space + 1), *cols - 1);
    if (!row || !count || *row <= previousRow || *count < 1) return fail(Damaged());
    in.skip(*length + 1);
    previousRow = *row;
    texts.resize(static_cast<std::size_t>(*count));
    views.clear();
    qint64 units = 0;
    for (qint64 i = 0; i < *count; ++i) {
      // An entry is "<length>:<text>" for the column after the last one, or "<column>>"
      // before it for a column further right (the empty cells between are not written).
      char ended = 0;
      std::optional<qint64> number = TakeNumber(in, ':', '>', ended, qint64{1} << 40);
      if (number && ended == '>') {
        if (*number <= static_cast<qint64>(views.size()) || *number > *cols - 1)
          return fail(Damaged());
        views.resize(static_cast<std::size_t>(*number - 1));
        number = TakeNumber(in, ':', ':', ended, qint64{1} << 40);
      }
      if (!number || static_cast<qint64>(views.size()) >= *cols - 1) return fail(Damaged());
      QString& text = texts[static_cast<std::size_t>(i)];
      if (in.ensure(*number) < *number || !DecodeText(QByteArrayView(in.data(), *number), text))
        return fail(in.available() < *number ? cutOff : Damaged());
      in.skip(*number);
      views.push_back(text);
      units += text.size();
    }
    if (in.ensure(1) < 1 || in.data()[0] != '\n') return fail(Damaged());
    in.skip(1);
    std::int64_t filled = 0;
    for (const QStringView view : views) filled += view.isEmpty() ? 0 : 1;
    cost.addRow(static_cast<std::int64_t>(views.size()), filled, units);
    if (!cost.fits()) {
      result.tooBig = true;
      return fail(cost.refusalText());
    }
    cells.setRowCells(static_cast<int>(*row), 1, views);
    ++rowsRead;
  }

  // The last line: "end <rows> <hash>", and nothing after it.
  const std::uint64_t hash = in.hashSoFar();
  const std::optional<qsizetype> length = in.lineLength(64);
  if (!length) return fail(cutOff);
  const QByteArrayView last(in.data(), *length);
  if (last.size() < 4 + 1 + 1 + 16 || last[last.size() - 17] != ' ') return fail(Damaged());
  const std::optional<qint64> rowsWritten = ParseCount(last.sliced(4, last.size() - 21), *rows);
  std::uint64_t stored = 0;
  for (const char c : last.last(16)) {
    const int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
    if (digit < 0) return fail(Damaged());
    stored = stored << 4 | static_cast<std::uint64_t>(digit);
  }
  in.skip(*length + 1);
  if (!rowsWritten || hash != stored || *rowsWritten != rowsRead || in.ensure(1) != 0)
    return fail(Damaged());
  result.cells = std::move(cells);
  return result;
}

}  // namespace

RecoveryReadResult ReadRecoveryRecord(QByteArrayView bytes, const SheetCost& budget) {
  RecordSource in(bytes);
  return ReadRecord(in, budget);
}

RecoveryReadResult ReadRecoveryFile(const QString& path, const SheetCost& budget) {
  RecoveryReadResult result;
  const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    result.failure = QString::fromLocal8Bit(std::strerror(errno));
    return result;
  }
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    result.failure = QStringLiteral("復元用の記録ではありません");
    return result;
  }
  RecordSource in(fd, st.st_size);
  result = ReadRecord(in, budget);
  ::close(fd);
  return result;
}

RecoveryReadResult ReadRecoveryHeaderFile(const QString& path) {
  // The cells are not wanted: a budget no row fits in stops the read at the first.
  RecoveryReadResult result = ReadRecoveryFile(path, SheetCost(0, 0));
  if (result.tooBig) {
    result.failure.clear();
    result.tooBig = false;
  }
  return result;
}

}  // namespace tavlo
