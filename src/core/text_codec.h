// Byte encodings of CSV files: CP932 (Windows-31J, the ANSI code page of Japanese Windows),
// UTF-8 with or without the byte-order mark, UTF-16 with it (utf16_codec.h) and EUC-JP
// (euc_jp_codec.h). This file holds CP932, UTF-8 and what they all share.
//
// CP932 follows glibc iconv's "CP932" table exactly (all 9,795 codes), not Qt's "Shift_JIS"
// codec, which maps some characters differently (〜, control bytes). The table is asked of
// iconv once, on first use, and kept; converting then never calls iconv again.
//
// CP932 adds what Windows reads beyond that table: the single bytes 0x80, 0xA0, 0xFD, 0xFE, 0xFF
// as U+0080, U+F8F0, U+F8F1, U+F8F2, U+F8F3, and the user-defined codes F040-F9FC as
// U+E000-U+E757, both ways. Where several codes stand for one character (the NEC-selected rows
// ED and EE, the NEC row 13 duplicates of JIS symbols) the encoder writes the code Windows
// writes: the IBM extension code FA40-FC4B, or the JIS code.
//
// Decoding is lossless and never reads past its input: a byte that does not begin a valid
// character of the encoding (a stray byte, a lead byte whose follower cannot complete it, a
// sequence cut short) becomes an escape character of its own, U+DC80 + (byte - 0x80), and
// reading goes on with the next byte, so an ASCII byte (comma, quote, line end) is never
// swallowed by a broken character. Both encoders write an escape back as that byte, so text
// that was read and not edited encodes to the very bytes it came from. Escapes are lone low
// surrogates, which no valid text of either encoding produces.
// Every decoder writes at most one UTF-16 unit per input byte.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

namespace tavlo {

enum class TextEncoding { Cp932, Utf8, Utf8Bom, Utf16Le, Utf16Be, EucJp };

inline constexpr QByteArrayView kUtf8Bom("\xEF\xBB\xBF", 3);
inline constexpr QByteArrayView kUtf16LeBom("\xFF\xFE", 2);
inline constexpr QByteArrayView kUtf16BeBom("\xFE\xFF", 2);

constexpr bool IsUtf16(TextEncoding encoding) {
  return encoding == TextEncoding::Utf16Le || encoding == TextEncoding::Utf16Be;
}
// The byte-order mark a file of the encoding starts with; empty when it has none.
QByteArrayView ByteOrderMarkOf(TextEncoding encoding);
// Whether the encoding holds every character of text (see IsCp932Encodable, IsEucJpEncodable;
// UTF-8 and UTF-16 hold everything).
bool IsEncodable(TextEncoding encoding, char16_t ch);
bool IsEncodable(TextEncoding encoding, QStringView text);

// Characters Japanese encodings hold in one of two Unicode forms: − U+2212 and － U+FF0D,
// 〜 U+301C and ～ U+FF5E, ‖ U+2016 and ∥ U+2225, ¢ £ ¬ ¦ and their full-width forms U+FFE0,
// U+FFE1, U+FFE2, U+FFE4, — U+2014 and ― U+2015. EUC-JP holds the first of most pairs, CP932
// the second, and converters between the two (and Windows) take one for the other. Returns the
// other form of ch, 0 when it has none.
char16_t OtherFormOf(char16_t ch);
// Whether a file of the encoding can hold every character of text, as itself or, for the
// characters above, in its other form. What a saved CSV file may hold; the program's own files,
// which must give back exactly what they were given, ask IsEncodable.
bool IsSavable(TextEncoding encoding, char16_t ch);
bool IsSavable(TextEncoding encoding, QStringView text);

// ---- Escapes of undecodable bytes ----

inline constexpr char16_t kFirstEscape = 0xDC80;
inline constexpr char16_t kLastEscape = 0xDCFF;

constexpr char16_t EscapeOfByte(unsigned char byte) {
  return static_cast<char16_t>(0xDC00 + byte);
}
// Requires: IsEscapeUnit(unit).
constexpr unsigned char ByteOfEscape(char16_t unit) {
  return static_cast<unsigned char>(unit - 0xDC00);
}
constexpr bool IsEscapeUnit(char16_t unit) {
  return unit >= kFirstEscape && unit <= kLastEscape;
}
// An escape is a low surrogate standing alone: one after a high surrogate is half of a pair.
inline bool IsEscapeAt(QStringView text, qsizetype i) {
  return IsEscapeUnit(text[i].unicode()) && (i == 0 || !text[i - 1].isHighSurrogate());
}
qsizetype CountEscapes(QStringView text);
// The text as the grid draws it: every escape replaced by a visible placeholder.
QString ShowEscapes(QString text);
inline constexpr char16_t kEscapePlaceholder = 0xFFFD;

// ---- CP932 ----

// Decodes bytes into out, which must have room for bytes.size() units. Returns the number of
// units written; *escapes, when given, grows by the number of escapes written, and *twins by
// the number of codes the encoder writes otherwise (a character with several codes, read from
// one other than the encoder's).
qsizetype DecodeCp932(QByteArrayView bytes, char16_t* out, qsizetype* escapes = nullptr,
                      qsizetype* twins = nullptr);
QString DecodeCp932(QByteArrayView bytes);

// Whether a character survives encoding and decoding unchanged. Look-alikes that iconv would
// silently map to another character's code (¥ U+00A5 to the backslash byte, 〜 U+301C to the
// code of ～ U+FF5E, and −, ‾, ‖, ¢, £, ¬, —) do not; neither do surrogates (characters
// outside the Basic Multilingual Plane, such as emoji), except the escapes, which are bytes.
bool IsCp932Encodable(char16_t ch);
bool IsCp932Encodable(QStringView text);

// Encodes text into out, which must have room for 2 × text.size() bytes; every character that
// is not encodable becomes replacement, a surrogate pair counting as one character. Returns
// the end of what was written; *replaced, when given, grows by the number of replacements.
// With otherForms, a character the encoding lacks is written in its other form when it has
// that (OtherFormOf).
char* EncodeCp932To(QStringView text, char* out, char replacement = '?',
                    qsizetype* replaced = nullptr, bool otherForms = false);
QByteArray EncodeCp932(QStringView text, char replacement = '?');

// ---- UTF-8 ----

// Counts, over a byte stream fed in pieces (a character may straddle two pieces), what decides
// whether a file is UTF-8: the valid multi-byte sequences and the bytes of 0x80 and above that
// are not part of one (each would read as an escape). UTF-8 forbids overlong forms, surrogates
// and code points above U+10FFFF; such bytes count as invalid.
class Utf8Census {
 public:
  void feed(QByteArrayView bytes);
  // Counts a sequence still waiting for its next piece as the invalid bytes it is.
  void finish();
  // Adds the census of the bytes that follow, taken on its own (on another thread, say), as if
  // they had been fed here. followingStart is the start of those bytes: at least three of them,
  // or all when fewer are left in the stream.
  void merge(const Utf8Census& following, QByteArrayView followingStart);

  qint64 valid() const { return valid_; }
  qint64 invalid() const { return invalid_ + pendingSize_; }
  // Every valid sequence so far is two bytes, both in A1-DF: each could as well be a pair of
  // CP932 half-width katakana.
  bool onlyKanaLike() const { return onlyKanaLike_; }
  // UTF-8 when the valid sequences outnumber the invalid bytes, unless all of them could be
  // half-width katakana. A stream without any byte of 0x80 and above is not UTF-8.
  bool isUtf8() const { return valid() > invalid() && !onlyKanaLike_; }

 private:
  void take(const unsigned char* p, const unsigned char* end, bool last);

  qint64 valid_ = 0;
  qint64 invalid_ = 0;
  bool onlyKanaLike_ = true;
  unsigned char pending_[3] = {};  // the start of a sequence cut by the end of a piece
  int pendingSize_ = 0;
};

// Decodes bytes into out, which must have room for bytes.size() units. *escapes, when given,
// grows by the number of escapes written.
qsizetype DecodeUtf8(QByteArrayView bytes, char16_t* out, qsizetype* escapes = nullptr);
QString DecodeUtf8(QByteArrayView bytes);

// Encodes text into out, which must have room for 3 × text.size() bytes. An escape becomes its
// byte; any other lone surrogate becomes U+FFFD. Returns the end of what was written.
char* EncodeUtf8To(QStringView text, char* out);
QByteArray EncodeUtf8(QStringView text);

}  // namespace tavlo
