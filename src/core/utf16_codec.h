// UTF-16 files, little- or big-endian, as a spreadsheet's "Unicode text" export writes them.
//
// Every two bytes are one unit of the text, whatever it is: a lone surrogate in the file stays
// a lone surrogate in the text and is written back as the same two bytes, so any file of an
// even number of bytes reads and writes back unchanged. A last, odd byte reads as its escape
// (text_codec.h), or as the character of that value below 0x80; EncodeUtf16 writes it as a
// unit, and the CSV writer, which knows where the file ends, as the byte it was.
//
// The CSV reader finds records by their ASCII bytes. For it, UTF-16 is carried in CESU-8 form:
// each unit on its own in the UTF-8 form of its value (one to three bytes, surrogates
// included), so that commas, quotes and line ends are single bytes again and every unit comes
// back exactly.
#pragma once

#include "core/text_codec.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

namespace tavlo {

enum class ByteOrder { LittleEndian, BigEndian };

// The unit a last, odd byte reads as.
constexpr char16_t OddLastByteUnit(unsigned char byte) {
  return byte < 0x80 ? char16_t{byte} : EscapeOfByte(byte);
}

// Decodes bytes into out, which must have room for (bytes.size() + 1) / 2 units; returns the
// units written.
qsizetype DecodeUtf16(QByteArrayView bytes, ByteOrder order, char16_t* out);
QString DecodeUtf16(QByteArrayView bytes, ByteOrder order);

// Writes each unit as two bytes into out, which must have room for 2 × text.size() bytes.
// Returns the end of what was written.
char* EncodeUtf16To(QStringView text, ByteOrder order, char* out);
QByteArray EncodeUtf16(QStringView text, ByteOrder order);

// The CESU-8 form of the units of bytes (an even number of them) into out, which must have
// room for 3 × bytes.size() / 2 bytes. Returns the end of what was written.
char* Utf16ToCesu8(QByteArrayView bytes, ByteOrder order, char* out);
// The CESU-8 form of one unit; returns the end of what was written (at most three bytes).
char* UnitToCesu8(char16_t unit, char* out);

// Decodes CESU-8 into out, which must have room for bytes.size() units. Bytes that are not
// the form of a unit (they never come from Utf16ToCesu8) become escapes. *escapes, when given,
// grows by the escapes in the text: those written, and lone units in the escape range.
qsizetype DecodeCesu8(QByteArrayView bytes, char16_t* out, qsizetype* escapes = nullptr);
QString DecodeCesu8(QByteArrayView bytes);

}  // namespace tavlo
