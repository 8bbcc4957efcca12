#include "core/euc_jp_codec.h"

#include "core/iconv_handle.h"
#include "core/text_codec.h"

#include <QtDebug>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <vector>

namespace tavlo {
namespace {

constexpr char16_t kNoChar = 0xFFFF;
// A code: below 0x100 one byte; 8E xx half-width katakana; a second byte below 0x80 marks
// JIS X 0212 (8F, then the first byte, then the second with its top bit set again); else the
// two bytes of JIS X 0208. FFFF is none of these.
constexpr quint16 kNoCode = 0xFFFF;
constexpr unsigned kKanaPrefix = 0x8E;
constexpr unsigned kSupplementPrefix = 0x8F;

constexpr bool IsRowByte(unsigned b) {
  return b >= 0xA1 && b <= 0xFE;
}
constexpr bool IsHalfKanaByte(unsigned b) {
  return b >= 0xA1 && b <= 0xDF;
}

struct EucJpTables {
  char16_t basic[94][94];       // JIS X 0208: [first - A1][second - A1]
  char16_t supplement[94][94];  // JIS X 0212, after 8F
  quint16 encode[65536];
};

void FillFallback(EucJpTables& t) {
  for (unsigned b = 0; b < 0x80; ++b) t.encode[b] = static_cast<quint16>(b);
  for (unsigned b = 0x80; b <= 0xFF; ++b)
    t.encode[EscapeOfByte(static_cast<unsigned char>(b))] = static_cast<quint16>(b);
  for (unsigned b = 0xA1; b <= 0xDF; ++b)
    t.encode[0xFF61 + (b - 0xA1)] = static_cast<quint16>((kKanaPrefix << 8) | b);
}

std::unique_ptr<EucJpTables> BuildEucJpTables() {
  auto t = std::make_unique<EucJpTables>();
  for (auto& row : t->basic) std::fill(std::begin(row), std::end(row), kNoChar);
  for (auto& row : t->supplement) std::fill(std::begin(row), std::end(row), kNoChar);
  std::fill(std::begin(t->encode), std::end(t->encode), kNoCode);
  FillFallback(*t);

  IconvHandle decoder("UTF-32LE", "EUC-JP");
  IconvHandle encoder("EUC-JP", "UTF-32LE");
  if (!decoder.ok() || !encoder.ok()) {
    // Without the system's converter ASCII and half-width katakana are still known; the rest
    // reads as escapes and counts as unencodable, so nothing is written wrongly.
    qWarning("EUC-JP is not available from iconv: %s", std::strerror(errno));
    return t;
  }
  // A code is kept only when its character encodes back to it: then whatever is read writes
  // back as it was.
  auto keep = [&](char16_t ch, const unsigned char* code, size_t size) {
    if (ch == kNoChar || ch < 0x80 || IsEscapeUnit(ch)) return false;
    unsigned char again[4];
    return encoder.encodeOne(ch, again) == size && std::memcmp(again, code, size) == 0;
  };
  for (unsigned first = 0xA1; first <= 0xFE; ++first) {
    for (unsigned second = 0xA1; second <= 0xFE; ++second) {
      const unsigned char basic[2] = {static_cast<unsigned char>(first),
                                      static_cast<unsigned char>(second)};
      char16_t ch = decoder.decodeOne(reinterpret_cast<const char*>(basic), 2);
      if (keep(ch, basic, 2)) {
        t->basic[first - 0xA1][second - 0xA1] = ch;
        t->encode[ch] = static_cast<quint16>((first << 8) | second);
      }
      const unsigned char supplement[3] = {static_cast<unsigned char>(kSupplementPrefix),
                                           static_cast<unsigned char>(first),
                                           static_cast<unsigned char>(second)};
      ch = decoder.decodeOne(reinterpret_cast<const char*>(supplement), 3);
      if (keep(ch, supplement, 3)) {
        t->supplement[first - 0xA1][second - 0xA1] = ch;
        t->encode[ch] = static_cast<quint16>((first << 8) | (second & 0x7F));
      }
    }
  }
  return t;
}

const EucJpTables& Tables() {
  static const std::unique_ptr<EucJpTables> tables = BuildEucJpTables();
  return *tables;
}

// The character at p and the bytes it takes; 0 bytes when p begins no character. *p >= 0x80.
inline int CharacterAt(const EucJpTables& t, const unsigned char* p, qsizetype n, char16_t& ch) {
  const unsigned b = p[0];
  if (IsRowByte(b)) {
    if (n < 2 || !IsRowByte(p[1])) return 0;
    ch = t.basic[b - 0xA1][p[1] - 0xA1];
    return ch == kNoChar ? 0 : 2;
  }
  if (b == kKanaPrefix) {
    if (n < 2 || !IsHalfKanaByte(p[1])) return 0;
    ch = static_cast<char16_t>(0xFF61 + (p[1] - 0xA1));
    return 2;
  }
  if (b == kSupplementPrefix) {
    if (n < 3 || !IsRowByte(p[1]) || !IsRowByte(p[2])) return 0;
    ch = t.supplement[p[1] - 0xA1][p[2] - 0xA1];
    return ch == kNoChar ? 0 : 3;
  }
  return 0;
}

}  // namespace

qsizetype DecodeEucJp(QByteArrayView bytes, char16_t* out, qsizetype* escapes) {
  const EucJpTables& t = Tables();
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const auto* end = p + bytes.size();
  char16_t* o = out;
  while (p < end) {
    if (*p < 0x80) {
      *o++ = *p++;
      continue;
    }
    char16_t ch = 0;
    const int length = CharacterAt(t, p, end - p, ch);
    if (length > 0) {
      *o++ = ch;
      p += length;
    } else {
      *o++ = EscapeOfByte(*p++);
      if (escapes) ++*escapes;
    }
  }
  return o - out;
}

QString DecodeEucJp(QByteArrayView bytes) {
  QString text(bytes.size(), Qt::Uninitialized);
  text.truncate(DecodeEucJp(bytes, reinterpret_cast<char16_t*>(text.data())));
  return text;
}

bool IsEucJpEncodable(char16_t ch) {
  return Tables().encode[ch] != kNoCode;
}

bool IsEucJpEncodable(QStringView text) {
  const EucJpTables& t = Tables();
  for (const QChar ch : text)
    if (t.encode[ch.unicode()] == kNoCode) return false;
  return true;
}

char* EncodeEucJpTo(QStringView text, char* out, char replacement, qsizetype* replaced,
                    bool otherForms) {
  const EucJpTables& t = Tables();
  const char16_t* p = text.utf16();
  const char16_t* const end = p + text.size();
  qsizetype replacements = 0;
  while (p < end) {
    const char16_t ch = *p++;
    if (ch < 0x80) {
      *out++ = static_cast<char>(ch);
      continue;
    }
    quint16 code = t.encode[ch];
    if (code == kNoCode && otherForms) {
      if (const char16_t other = OtherFormOf(ch)) code = t.encode[other];
    }
    if (code == kNoCode) {
      if (QChar::isHighSurrogate(ch) && p < end && QChar::isLowSurrogate(*p)) ++p;
      *out++ = replacement;
      ++replacements;
      continue;
    }
    if (code < 0x100) {
      *out++ = static_cast<char>(code);
    } else if ((code & 0x80) == 0) {
      *out++ = static_cast<char>(kSupplementPrefix);
      *out++ = static_cast<char>(code >> 8);
      *out++ = static_cast<char>((code & 0xFF) | 0x80);
    } else {
      *out++ = static_cast<char>(code >> 8);
      *out++ = static_cast<char>(code & 0xFF);
    }
  }
  if (replaced) *replaced += replacements;
  return out;
}

QByteArray EncodeEucJp(QStringView text, char replacement) {
  QByteArray bytes(text.size() * 3, Qt::Uninitialized);
  bytes.truncate(EncodeEucJpTo(text, bytes.data(), replacement) - bytes.data());
  return bytes;
}

namespace {

// Whether the bytes from p to end are the start of a character that bytes after them could
// complete. *p >= 0x80.
inline bool IsCutCharacter(const unsigned char* p, qsizetype n) {
  if (n == 1) return IsRowByte(*p) || *p == kKanaPrefix || *p == kSupplementPrefix;
  return n == 2 && *p == kSupplementPrefix && IsRowByte(p[1]);
}

}  // namespace

EucJpEvidence WeighEucJp(QByteArrayView bytes, bool cutShort) {
  EucJpEvidence e;
  const EucJpTables& t = Tables();
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const auto* end = p + bytes.size();
  bool eucCut = false;
  while (p < end) {
    if (*p < 0x80) {
      ++p;
      continue;
    }
    char16_t ch = 0;
    const int length = CharacterAt(t, p, end - p, ch);
    if (length > 0) {
      ++e.eucCharacters;
      if (p[0] == 0xA4 || p[0] == 0xA5) ++e.eucKana;
      p += length;
    } else if (IsCutCharacter(p, end - p)) {
      eucCut = true;
      break;
    } else {
      ++e.eucInvalid;
      ++p;
    }
  }
  std::vector<char16_t> text(static_cast<std::size_t>(std::max<qsizetype>(bytes.size(), 1)));
  qsizetype units = DecodeCp932(bytes, text.data(), &e.cp932Invalid);
  // A lead byte whose second byte is past the end.
  if ((cutShort || eucCut) && units > 0 &&
      IsEscapeUnit(text[static_cast<std::size_t>(units - 1)])) {
    --e.cp932Invalid;
    --units;
  }
  for (qsizetype i = 0; i < units; ++i) {
    const char16_t ch = text[static_cast<std::size_t>(i)];
    if (ch < 0x80 || IsEscapeUnit(ch)) continue;
    if (ch >= 0xFF61 && ch <= 0xFF9F)
      ++e.cp932HalfKana;
    else if (ch != 0x80 && (ch < 0xF8F0 || ch > 0xF8F3))
      ++e.cp932Double;
  }
  return e;
}

}  // namespace tavlo
