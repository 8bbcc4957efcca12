// EUC-JP, the Japanese encoding of older Unix systems: ASCII; JIS X 0208 as two bytes A1-FE;
// half-width katakana as 8E A1-DF; JIS X 0212 as 8F and two bytes A1-FE.
//
// The table is glibc iconv's "EUC-JP", asked once on first use and kept, as for CP932. The
// single bytes 80-A0 and FF (which iconv reads as control characters or not at all) are no
// character here. Decoding is lossless like CP932's (text_codec.h): a byte that begins no
// character becomes its escape and reading goes on with the next byte; the encoder writes an
// escape as its byte. Every code decodes to a character that encodes back to that code, so any
// bytes read and not edited are written back as they were.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

namespace tavlo {

// Decodes bytes into out, which must have room for bytes.size() units. Returns the number of
// units written; *escapes, when given, grows by the number of escapes written.
qsizetype DecodeEucJp(QByteArrayView bytes, char16_t* out, qsizetype* escapes = nullptr);
QString DecodeEucJp(QByteArrayView bytes);

// Whether a character survives encoding and decoding unchanged (escapes do: they are bytes).
bool IsEucJpEncodable(char16_t ch);
bool IsEucJpEncodable(QStringView text);

// Encodes text into out, which must have room for 3 × text.size() bytes; every character that
// is not encodable becomes replacement, a surrogate pair counting as one character. Returns the
// end of what was written; *replaced, when given, grows by the number of replacements.
// otherForms as for EncodeCp932To.
char* EncodeEucJpTo(QStringView text, char* out, char replacement = '?',
                    qsizetype* replaced = nullptr, bool otherForms = false);
QByteArray EncodeEucJp(QStringView text, char replacement = '?');

// What tells EUC-JP from CP932 in bytes that are not UTF-8, counted both ways.
struct EucJpEvidence {
  qint64 eucCharacters = 0;  // multi-byte characters of the EUC-JP reading
  qint64 eucInvalid = 0;     // bytes of 0x80 and above that begin no EUC-JP character
  qint64 eucKana = 0;        // hiragana and katakana (JIS rows 4 and 5) among the characters
  qint64 cp932Invalid = 0;   // bytes the CP932 reading turns into escapes
  qint64 cp932Double = 0;    // double-byte characters of the CP932 reading
  qint64 cp932HalfKana = 0;  // half-width katakana (A1-DF) of the CP932 reading

  // EUC-JP when every byte of 0x80 and above belongs to an EUC-JP character, there is at least
  // one, and the CP932 reading is implausible: it holds bytes that are no character, or, when
  // the EUC-JP reading holds kana, more half-width katakana than double-byte characters.
  bool isEucJp() const {
    if (eucInvalid > 0 || eucCharacters == 0) return false;
    return cp932Invalid > 0 || (eucKana > 0 && cp932HalfKana > cp932Double);
  }
};

// Weighs bytes read from the start of a file; with cutShort, the file goes on after them. A
// character cut by their end counts for nothing, whether the file goes on or was itself cut
// short there: in the EUC-JP reading always, in the CP932 reading when the file goes on or the
// EUC-JP reading is cut there too (else a CP932 lead byte at the end of whole EUC-JP text is
// evidence as any broken byte).
EucJpEvidence WeighEucJp(QByteArrayView bytes, bool cutShort);

}  // namespace tavlo
