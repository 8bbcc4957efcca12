#include "core/text_codec.h"

#include "core/euc_jp_codec.h"
#include "core/iconv_handle.h"

#include <QtDebug>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace tavlo {
namespace {

constexpr char16_t kNoChar = 0xFFFF;  // iconv never yields this noncharacter
constexpr quint16 kNoCode = 0xFFFF;   // 0xFF is no second byte, so no code has this value
constexpr char16_t kReplacementChar = 0xFFFD;
constexpr quint64 kHighBits = 0x8080808080808080ull;

constexpr bool IsLeadByte(unsigned b) {
  return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}
constexpr bool IsSecondByte(unsigned b) {
  return (b >= 0x40 && b <= 0x7E) || (b >= 0x80 && b <= 0xFC);
}

struct Cp932Tables {
  char16_t single[256];  // kNoChar for lead bytes and bytes that are no character
  quint8 leadRow[256];   // 0 when not a lead byte, else the row in pairs
  // The characters of the codes the encoder writes; kNoChar for the others...
  char16_t pairs[61][256];
  // ...which are here: the codes of characters that the encoder writes with another code.
  char16_t twins[61][256];
  // A code below 0x100 is one byte, else lead byte × 256 + second byte.
  quint16 encode[65536];
  // The other codes of characters that have several (the NEC and IBM duplicates), sorted by
  // character.
  std::vector<std::pair<char16_t, quint16>> otherCodes;
};

// The character a code decodes to, when it is exactly one character of the BMP.
char16_t DecodeCode(IconvHandle& decoder, const char* bytes, size_t size) {
  return decoder.decodeOne(bytes, size);
}

std::optional<quint16> EncodeChar(IconvHandle& encoder, char16_t ch) {
  unsigned char out[4];
  const size_t written = encoder.encodeOne(ch, out);
  if (written == 1) return out[0];
  if (written == 2) return static_cast<quint16>((out[0] << 8) | out[1]);
  return std::nullopt;
}

char16_t DecodeFromTables(const Cp932Tables& t, quint16 code) {
  if (code < 0x100) return t.single[code];
  const unsigned row = t.leadRow[code >> 8];
  if (!row) return kNoChar;
  const char16_t ch = t.pairs[row][code & 0xFF];
  return ch != kNoChar ? ch : t.twins[row][code & 0xFF];
}

// What Windows reads beyond the iconv table (the user-defined area is in glibc's table too, but
// not in every system's), and the escapes, which encode as the bytes they stand for.
void AddWindowsExtras(Cp932Tables& t) {
  constexpr std::pair<unsigned, char16_t> kSingles[] = {
      {0x80, 0x0080}, {0xA0, 0xF8F0}, {0xFD, 0xF8F1}, {0xFE, 0xF8F2}, {0xFF, 0xF8F3}};
  for (const auto& [byte, ch] : kSingles) {
    t.single[byte] = ch;
    t.encode[ch] = static_cast<quint16>(byte);
  }
  char16_t ch = 0xE000;
  for (unsigned lead = 0xF0; lead <= 0xF9; ++lead) {
    for (unsigned second = 0x40; second <= 0xFC; ++second) {
      if (!IsSecondByte(second)) continue;
      t.pairs[t.leadRow[lead]][second] = ch;
      t.encode[ch++] = static_cast<quint16>((lead << 8) | second);
    }
  }
  for (unsigned byte = 0x80; byte <= 0xFF; ++byte)
    t.encode[EscapeOfByte(static_cast<unsigned char>(byte))] = static_cast<quint16>(byte);
}

std::unique_ptr<Cp932Tables> BuildCp932Tables() {
  auto t = std::make_unique<Cp932Tables>();
  std::fill(std::begin(t->single), std::end(t->single), kNoChar);
  std::fill(std::begin(t->leadRow), std::end(t->leadRow), quint8{0});
  for (auto& row : t->pairs) std::fill(std::begin(row), std::end(row), kNoChar);
  for (auto& row : t->twins) std::fill(std::begin(row), std::end(row), kNoChar);
  std::fill(std::begin(t->encode), std::end(t->encode), kNoCode);

  quint8 row = 0;
  for (unsigned lead = 0x81; lead <= 0xFC; ++lead)
    if (IsLeadByte(lead)) t->leadRow[lead] = ++row;

  IconvHandle decoder("UTF-32LE", "CP932");
  IconvHandle encoder("CP932", "UTF-32LE");
  if (!decoder.ok() || !encoder.ok()) {
    // Without the system's converter only ASCII is known; everything else reads as U+FFFD
    // and counts as unencodable, so nothing is written wrongly.
    qWarning("CP932 is not available from iconv: %s", std::strerror(errno));
    for (unsigned b = 0; b < 0x80; ++b) {
      t->single[b] = static_cast<char16_t>(b);
      t->encode[b] = static_cast<quint16>(b);
    }
    AddWindowsExtras(*t);
    return t;
  }

  // Every code that decodes to a character, remembered per character as a fallback for the
  // encoder below.
  auto note = [&t](char16_t ch, quint16 code) {
    if (ch != kNoChar && t->encode[ch] == kNoCode) t->encode[ch] = code;
  };
  for (unsigned b = 0; b < 256; ++b) {
    if (IsLeadByte(b)) continue;
    const char byte = static_cast<char>(b);
    t->single[b] = DecodeCode(decoder, &byte, 1);
    note(t->single[b], static_cast<quint16>(b));
  }
  for (unsigned lead = 0x81; lead <= 0xFC; ++lead) {
    if (!IsLeadByte(lead)) continue;
    const quint8 leadRow = t->leadRow[lead];
    for (unsigned second = 0x40; second <= 0xFC; ++second) {
      if (!IsSecondByte(second)) continue;
      const char bytes[2] = {static_cast<char>(lead), static_cast<char>(second)};
      const char16_t ch = DecodeCode(decoder, bytes, 2);
      t->pairs[leadRow][second] = ch;
      note(ch, static_cast<quint16>((lead << 8) | second));
    }
  }
  // Where several codes decode to one character (NEC and IBM duplicates), write the code iconv
  // writes, which is the one Windows writes too: FA40-FC4B for the NEC-selected rows ED and EE,
  // the JIS code for the NEC row 13 symbols.
  for (unsigned ch = 0; ch < 0x10000; ++ch) {
    if (t->encode[ch] == kNoCode) continue;
    const auto code = EncodeChar(encoder, static_cast<char16_t>(ch));
    if (code && DecodeFromTables(*t, *code) == ch) t->encode[ch] = *code;
  }
  for (unsigned lead = 0x81; lead <= 0xFC; ++lead) {
    if (!IsLeadByte(lead)) continue;
    for (unsigned second = 0x40; second <= 0xFC; ++second) {
      const auto code = static_cast<quint16>((lead << 8) | second);
      const char16_t ch = IsSecondByte(second) ? DecodeFromTables(*t, code) : kNoChar;
      if (ch != kNoChar && t->encode[ch] != code) t->otherCodes.emplace_back(ch, code);
    }
  }
  std::sort(t->otherCodes.begin(), t->otherCodes.end());
  // The decoder's fast path reads the encoder's codes alone; the others are told apart.
  for (const auto& [ch, code] : t->otherCodes) {
    const unsigned twinRow = t->leadRow[code >> 8];
    t->twins[twinRow][code & 0xFF] = ch;
    t->pairs[twinRow][code & 0xFF] = kNoChar;
  }
  AddWindowsExtras(*t);
  return t;
}

const Cp932Tables& Tables() {
  static const std::unique_ptr<Cp932Tables> tables = BuildCp932Tables();
  return *tables;
}

// Copies a run of ASCII bytes eight at a time; stops before the first non-ASCII byte or when
// fewer than eight bytes are left.
inline void CopyAsciiRun(const unsigned char*& p, const unsigned char* end, char16_t*& o) {
  while (end - p >= 8) {
    quint64 word;
    std::memcpy(&word, p, 8);
    if (word & kHighBits) return;
    for (int i = 0; i < 8; ++i) o[i] = p[i];
    p += 8;
    o += 8;
  }
}

}  // namespace

// ---- CP932 ----

qsizetype DecodeCp932(QByteArrayView bytes, char16_t* out, qsizetype* escapes, qsizetype* twins) {
  const Cp932Tables& t = Tables();
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const auto* end = p + bytes.size();
  char16_t* o = out;
  while (p < end) {
    const unsigned b = *p;
    const unsigned row = t.leadRow[b];
    // The common case without branching on the byte's kind: row 0 exists, so both lookups
    // are safe and the compiler may pick one without a jump.
    if (end - p >= 2) {
      const char16_t ch = row ? t.pairs[row][p[1]] : t.single[b];
      if (ch != kNoChar) [[likely]] {
        *o++ = ch;
        p += row ? 2 : 1;
        continue;
      }
    }
    if (row && end - p >= 2) {
      const char16_t twin = t.twins[row][p[1]];
      if (twin != kNoChar) {
        *o++ = twin;
        p += 2;
        if (twins) ++*twins;
        continue;
      }
    }
    // A lead byte at the end, or one that does not make a character with the byte after it.
    if (!row && t.single[b] != kNoChar) {
      *o++ = t.single[b];
    } else {
      *o++ = EscapeOfByte(static_cast<unsigned char>(b));
      if (escapes) ++*escapes;
    }
    ++p;
  }
  return o - out;
}

QString DecodeCp932(QByteArrayView bytes) {
  QString text(bytes.size(), Qt::Uninitialized);
  text.truncate(DecodeCp932(bytes, reinterpret_cast<char16_t*>(text.data())));
  return text;
}

bool IsCp932Encodable(char16_t ch) {
  return Tables().encode[ch] != kNoCode;
}

bool IsCp932Encodable(QStringView text) {
  const Cp932Tables& t = Tables();
  for (const QChar ch : text)
    if (t.encode[ch.unicode()] == kNoCode) return false;
  return true;
}

char* EncodeCp932To(QStringView text, char* out, char replacement, qsizetype* replaced,
                    bool otherForms) {
  const Cp932Tables& t = Tables();
  const char16_t* p = text.utf16();
  const char16_t* const end = p + text.size();
  qsizetype replacements = 0;
  // A kept lead byte just written: the next character's first byte must not pair with it.
  unsigned keptLead = 0;
  auto pairs = [&t](unsigned lead, unsigned second) {
    return IsSecondByte(second) &&
           DecodeFromTables(t, static_cast<quint16>((lead << 8) | second)) != kNoChar;
  };
  while (p < end) {
    char16_t ch = *p++;
    if (ch < 0x80) {
      *out++ = static_cast<char>(ch);
      keptLead = 0;
      continue;
    }
    quint16 code = t.encode[ch];
    if (code == kNoCode && otherForms) {
      if (const char16_t other = OtherFormOf(ch); other && t.encode[other] != kNoCode) {
        ch = other;
        code = t.encode[other];
      }
    }
    if (code == kNoCode) {
      if (QChar::isHighSurrogate(ch) && p < end && QChar::isLowSurrogate(*p)) ++p;
      *out++ = replacement;
      ++replacements;
      keptLead = 0;
      continue;
    }
    // After a kept lead byte, a character with two codes takes the one that stays apart from
    // it, as it did in the file it was read from.
    if (keptLead && code > 0xFF && pairs(keptLead, code >> 8)) {
      auto other = std::lower_bound(t.otherCodes.begin(), t.otherCodes.end(),
                                    std::pair<char16_t, quint16>{ch, 0});
      for (; other != t.otherCodes.end() && other->first == ch; ++other) {
        if (!pairs(keptLead, other->second >> 8)) {
          code = other->second;
          break;
        }
      }
    }
    if (code > 0xFF) *out++ = static_cast<char>(code >> 8);
    *out++ = static_cast<char>(code & 0xFF);
    keptLead = ch >= kFirstEscape && ch <= kLastEscape && IsLeadByte(code) ? code : 0;
  }
  if (replaced) *replaced += replacements;
  return out;
}

QByteArray EncodeCp932(QStringView text, char replacement) {
  QByteArray bytes(text.size() * 2, Qt::Uninitialized);
  bytes.truncate(EncodeCp932To(text, bytes.data(), replacement) - bytes.data());
  return bytes;
}

// ---- UTF-8 ----

namespace {

// What a lead byte announces: the continuation bytes it needs and the range of the first one
// (narrowed to exclude overlong forms, surrogates and code points above U+10FFFF).
struct Utf8Lead {
  int needed;  // -1: not a lead byte
  unsigned char low, high;
  char32_t bits;
};

inline Utf8Lead ReadUtf8Lead(unsigned b) {
  if (b >= 0xC2 && b <= 0xDF) return {1, 0x80, 0xBF, b & 0x1F};
  if (b == 0xE0) return {2, 0xA0, 0xBF, b & 0x0F};
  if (b == 0xED) return {2, 0x80, 0x9F, b & 0x0F};
  if (b >= 0xE1 && b <= 0xEF) return {2, 0x80, 0xBF, b & 0x0F};
  if (b == 0xF0) return {3, 0x90, 0xBF, b & 0x07};
  if (b >= 0xF1 && b <= 0xF3) return {3, 0x80, 0xBF, b & 0x07};
  if (b == 0xF4) return {3, 0x80, 0x8F, b & 0x07};
  return {-1, 0, 0, 0};
}

// The length of the valid sequence that starts at p (*p >= 0x80), 0 when none does, -1 when
// the n bytes in view are a valid start that the next piece may complete.
inline int Utf8SequenceAt(const unsigned char* p, qsizetype n) {
  const Utf8Lead lead = ReadUtf8Lead(*p);
  if (lead.needed < 0) return 0;
  for (int i = 1; i <= lead.needed; ++i) {
    if (i >= n) return -1;
    const unsigned low = i == 1 ? lead.low : 0x80, high = i == 1 ? lead.high : 0xBF;
    if (p[i] < low || p[i] > high) return 0;
  }
  return lead.needed + 1;
}

inline bool IsKanaLikeByte(unsigned b) {
  return b >= 0xA1 && b <= 0xDF;
}

}  // namespace

void Utf8Census::take(const unsigned char* p, const unsigned char* end, bool last) {
  qint64 valid = valid_, invalid = invalid_;
  bool kanaLike = onlyKanaLike_;
  while (p < end) {
    while (end - p >= 8) {
      quint64 word;
      std::memcpy(&word, p, 8);
      if (word & kHighBits) break;
      p += 8;
    }
    if (p == end) break;
    if (*p < 0x80) {
      ++p;
      continue;
    }
    // Continuation bytes and the overlong leads begin nothing: most bytes of CP932 text.
    if (*p < 0xC2) {
      ++invalid;
      ++p;
      continue;
    }
    const int length = Utf8SequenceAt(p, end - p);
    if (length > 0) {
      ++valid;
      kanaLike = kanaLike && length == 2 && IsKanaLikeByte(p[0]) && IsKanaLikeByte(p[1]);
      p += length;
    } else if (length == 0 || last) {
      ++invalid;
      ++p;
    } else {
      pendingSize_ = static_cast<int>(end - p);
      std::memcpy(pending_, p, pendingSize_);
      break;
    }
  }
  valid_ = valid;
  invalid_ = invalid;
  onlyKanaLike_ = kanaLike;
}

void Utf8Census::feed(QByteArrayView bytes) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const auto* end = p + bytes.size();
  if (pendingSize_ > 0 && p < end) {
    // The cut sequence with what follows it, at most the four bytes of the longest sequence.
    unsigned char joined[4];
    std::memcpy(joined, pending_, pendingSize_);
    const int added = static_cast<int>(std::min<qsizetype>(4 - pendingSize_, end - p));
    std::memcpy(joined + pendingSize_, p, added);
    const int length = Utf8SequenceAt(joined, pendingSize_ + added);
    if (length > 0) {
      ++valid_;
      onlyKanaLike_ =
          onlyKanaLike_ && length == 2 && IsKanaLikeByte(joined[0]) && IsKanaLikeByte(joined[1]);
      p += length - pendingSize_;
      pendingSize_ = 0;
    } else if (length == 0) {
      // The lead fails; the bytes after it are continuation bytes, which begin nothing.
      invalid_ += pendingSize_;
      pendingSize_ = 0;
    } else {
      std::memcpy(pending_ + pendingSize_, p, added);
      pendingSize_ += added;
      return;
    }
  }
  take(p, end, false);
}

void Utf8Census::merge(const Utf8Census& following, QByteArrayView followingStart) {
  qint64 followingInvalid = following.invalid_;
  if (pendingSize_ > 0) {
    unsigned char joined[4];
    std::memcpy(joined, pending_, pendingSize_);
    const int added =
        static_cast<int>(std::min<qsizetype>(4 - pendingSize_, followingStart.size()));
    std::memcpy(joined + pendingSize_, followingStart.data(), added);
    const int length = Utf8SequenceAt(joined, pendingSize_ + added);
    if (length > 0) {
      ++valid_;
      onlyKanaLike_ =
          onlyKanaLike_ && length == 2 && IsKanaLikeByte(joined[0]) && IsKanaLikeByte(joined[1]);
      // The following census took the rest of the sequence, continuation bytes, for as many
      // invalid bytes, and was in step from there on.
      followingInvalid -= length - pendingSize_;
    } else {
      // The lead fails, or the stream ends before the sequence does: the bytes after the lead
      // are continuation bytes, each invalid, as the following census found those it had.
      invalid_ += pendingSize_;
    }
    pendingSize_ = 0;
  }
  valid_ += following.valid_;
  invalid_ += followingInvalid;
  onlyKanaLike_ = onlyKanaLike_ && following.onlyKanaLike_;
  std::memcpy(pending_, following.pending_, following.pendingSize_);
  pendingSize_ = following.pendingSize_;
}

void Utf8Census::finish() {
  invalid_ += pendingSize_;
  pendingSize_ = 0;
}

qsizetype DecodeUtf8(QByteArrayView bytes, char16_t* out, qsizetype* escapes) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const auto* end = p + bytes.size();
  char16_t* o = out;
  while (p < end) {
    if (*p < 0x80) {
      CopyAsciiRun(p, end, o);
      while (p < end && *p < 0x80) *o++ = *p++;
      continue;
    }
    // Complete, valid two- and three-byte sequences (all of Japanese) without the general
    // machinery below.
    if (end - p >= 3) {
      const unsigned b = p[0];
      if (b >= 0xC2 && b <= 0xDF && (p[1] & 0xC0) == 0x80) {
        *o++ = static_cast<char16_t>(((b & 0x1F) << 6) | (p[1] & 0x3F));
        p += 2;
        continue;
      }
      if ((b & 0xF0) == 0xE0 && (p[1] & 0xC0) == 0x80 && (p[2] & 0xC0) == 0x80) {
        const unsigned cp = ((b & 0x0F) << 12) | ((p[1] & 0x3F) << 6) | (p[2] & 0x3F);
        if (cp >= 0x800 && (cp < 0xD800 || cp > 0xDFFF)) {
          *o++ = static_cast<char16_t>(cp);
          p += 3;
          continue;
        }
      }
    }
    const int length = Utf8SequenceAt(p, end - p);
    if (length <= 0) {
      *o++ = EscapeOfByte(*p++);
      if (escapes) ++*escapes;
      continue;
    }
    char32_t cp = ReadUtf8Lead(*p).bits;
    for (int i = 1; i < length; ++i) cp = (cp << 6) | (p[i] & 0x3F);
    p += length;
    if (cp >= 0x10000) {
      *o++ = QChar::highSurrogate(cp);
      *o++ = QChar::lowSurrogate(cp);
    } else {
      *o++ = static_cast<char16_t>(cp);
    }
  }
  return o - out;
}

QString DecodeUtf8(QByteArrayView bytes) {
  QString text(bytes.size(), Qt::Uninitialized);
  text.truncate(DecodeUtf8(bytes, reinterpret_cast<char16_t*>(text.data())));
  return text;
}

char* EncodeUtf8To(QStringView text, char* out) {
  const char16_t* p = text.utf16();
  const char16_t* const end = p + text.size();
  auto put = [&out](unsigned value) { *out++ = static_cast<char>(value); };
  while (p < end) {
    char32_t cp = *p++;
    if (cp < 0x80) {
      put(cp);
      continue;
    }
    if (cp < 0x800) {
      put(0xC0 | (cp >> 6));
      put(0x80 | (cp & 0x3F));
      continue;
    }
    if (QChar::isSurrogate(cp)) {
      if (QChar::isHighSurrogate(cp) && p < end && QChar::isLowSurrogate(*p)) {
        cp = QChar::surrogateToUcs4(static_cast<char16_t>(cp), *p++);
        put(0xF0 | (cp >> 18));
        put(0x80 | ((cp >> 12) & 0x3F));
        put(0x80 | ((cp >> 6) & 0x3F));
        put(0x80 | (cp & 0x3F));
        continue;
      }
      if (IsEscapeUnit(static_cast<char16_t>(cp))) {
        put(ByteOfEscape(static_cast<char16_t>(cp)));
        continue;
      }
      cp = kReplacementChar;
    }
    put(0xE0 | (cp >> 12));
    put(0x80 | ((cp >> 6) & 0x3F));
    put(0x80 | (cp & 0x3F));
  }
  return out;
}

QByteArray EncodeUtf8(QStringView text) {
  QByteArray bytes(text.size() * 3, Qt::Uninitialized);
  bytes.truncate(EncodeUtf8To(text, bytes.data()) - bytes.data());
  return bytes;
}

// ---- Every encoding ----

QByteArrayView ByteOrderMarkOf(TextEncoding encoding) {
  switch (encoding) {
    case TextEncoding::Utf8Bom:
      return kUtf8Bom;
    case TextEncoding::Utf16Le:
      return kUtf16LeBom;
    case TextEncoding::Utf16Be:
      return kUtf16BeBom;
    default:
      return {};
  }
}

bool IsEncodable(TextEncoding encoding, char16_t ch) {
  switch (encoding) {
    case TextEncoding::Cp932:
      return IsCp932Encodable(ch);
    case TextEncoding::EucJp:
      return IsEucJpEncodable(ch);
    default:
      return true;
  }
}

bool IsEncodable(TextEncoding encoding, QStringView text) {
  switch (encoding) {
    case TextEncoding::Cp932:
      return IsCp932Encodable(text);
    case TextEncoding::EucJp:
      return IsEucJpEncodable(text);
    default:
      return true;
  }
}

char16_t OtherFormOf(char16_t ch) {
  switch (ch) {
    case 0x2212:
      return 0xFF0D;
    case 0xFF0D:
      return 0x2212;
    case 0x301C:
      return 0xFF5E;
    case 0xFF5E:
      return 0x301C;
    case 0x2016:
      return 0x2225;
    case 0x2225:
      return 0x2016;
    case 0x00A2:
      return 0xFFE0;
    case 0xFFE0:
      return 0x00A2;
    case 0x00A3:
      return 0xFFE1;
    case 0xFFE1:
      return 0x00A3;
    case 0x00AC:
      return 0xFFE2;
    case 0xFFE2:
      return 0x00AC;
    case 0x00A6:
      return 0xFFE4;
    case 0xFFE4:
      return 0x00A6;
    case 0x2014:
      return 0x2015;
    case 0x2015:
      return 0x2014;
    default:
      return 0;
  }
}

bool IsSavable(TextEncoding encoding, char16_t ch) {
  if (IsEncodable(encoding, ch)) return true;
  const char16_t other = OtherFormOf(ch);
  return other != 0 && IsEncodable(encoding, other);
}

bool IsSavable(TextEncoding encoding, QStringView text) {
  if (IsEncodable(encoding, text)) return true;
  for (const QChar ch : text)
    if (!IsSavable(encoding, ch.unicode())) return false;
  return true;
}

// ---- Escapes ----

qsizetype CountEscapes(QStringView text) {
  qsizetype count = 0;
  for (qsizetype i = 0; i < text.size(); ++i)
    if (IsEscapeAt(text, i)) ++count;
  return count;
}

QString ShowEscapes(QString text) {
  for (qsizetype i = 0; i < text.size(); ++i)
    if (IsEscapeAt(text, i)) text[i] = QChar(kEscapePlaceholder);
  return text;
}

}  // namespace tavlo
