// Byte encodings of CSV files: CP932 (Windows-31J, the ANSI code page of Japanese Windows) and
// UTF-8 with or without the byte-order mark.
//
// CP932 follows glibc iconv's "CP932" table exactly (all 9,795 codes), not Qt's "Shift_JIS"
// codec, which maps some characters differently (〜, control bytes). The table is asked of
// iconv once, on first use, and kept; converting then never calls iconv again.
//
// Decoding never fails and never reads past its input; bytes that do not form a character
// become U+FFFD, one for each:
//   - a byte that is no character and no lead byte (CP932: 0x80, 0xA0, 0xFD to 0xFF);
//   - a lead byte at the end of the input, or followed by a byte that cannot follow it; that
//     byte is then read again on its own, so an ASCII byte (comma, quote, line end) is never
//     swallowed by a broken character;
//   - a lead byte with a second byte in the second-byte range (0x40-0x7E, 0x80-0xFC) whose
//     code is unassigned: both bytes when the second is not ASCII, else the lead alone.
// UTF-8 decoding replaces each maximal invalid subsequence by one U+FFFD (the Unicode
// recommendation); it too never swallows an ASCII byte.
// Every decoder writes at most one UTF-16 unit per input byte.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

namespace tavlo {

enum class TextEncoding { Cp932, Utf8, Utf8Bom };

inline constexpr QByteArrayView kUtf8Bom("\xEF\xBB\xBF", 3);

// ---- CP932 ----

// Decodes bytes into out, which must have room for bytes.size() units. Returns the number of
// units written.
qsizetype DecodeCp932(QByteArrayView bytes, char16_t* out);
QString DecodeCp932(QByteArrayView bytes);

// Whether a character survives encoding and decoding unchanged. Look-alikes that iconv would
// silently map to another character's code (¥ U+00A5 to the backslash byte, 〜 U+301C to the
// code of ～ U+FF5E, and −, ‾, ‖, ¢, £, ¬, —) do not; neither do surrogates (characters
// outside the Basic Multilingual Plane, such as emoji).
bool IsCp932Encodable(char16_t ch);
bool IsCp932Encodable(QStringView text);

// Encodes text into out, which must have room for 2 × text.size() bytes; every character that
// is not encodable becomes replacement, a surrogate pair counting as one character. Returns
// the end of what was written; *replaced, when given, grows by the number of replacements.
char* EncodeCp932To(QStringView text, char* out, char replacement = '?',
                    qsizetype* replaced = nullptr);
QByteArray EncodeCp932(QStringView text, char replacement = '?');

// ---- UTF-8 ----

// Checks a byte stream fed in pieces; a character may straddle two pieces. Rejects what UTF-8
// forbids: overlong forms, surrogates, code points above U+10FFFF, stray continuation bytes,
// a sequence cut short.
class Utf8Validator {
 public:
  void feed(QByteArrayView bytes);
  // Valid so far; a sequence still waiting for its next piece counts as valid.
  bool valid() const { return !invalid_; }
  // Valid as a whole stream: no sequence left open at the end.
  bool finish() const { return !invalid_ && needed_ == 0; }
  bool sawNonAscii() const { return nonAscii_; }

 private:
  int needed_ = 0;                          // continuation bytes still expected
  unsigned char low_ = 0x80, high_ = 0xBF;  // range allowed for the next continuation byte
  bool invalid_ = false;
  bool nonAscii_ = false;
};

// Decodes bytes into out, which must have room for bytes.size() units.
qsizetype DecodeUtf8(QByteArrayView bytes, char16_t* out);

// Encodes text into out, which must have room for 3 × text.size() bytes. A lone surrogate
// becomes U+FFFD. Returns the end of what was written.
char* EncodeUtf8To(QStringView text, char* out);

}  // namespace tavlo
