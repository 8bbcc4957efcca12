/*
 * Converts between the bytes of a UTF-16 file and text units, two bytes to one unit with no
 * pairing of surrogates, and between those units and CESU-8, where each unit becomes one to three
 * bytes. The decoders write into a buffer the caller sizes from the input and return the count
 * written; the QString forms allocate that much and truncate. Little-endian input on a
 * little-endian host is copied whole, and every other case goes unit by unit.
 */
#include "core/utf16_codec.h"

#include "core/text_codec.h"

#include <cstring>

namespace tavlo {
namespace {

// Joins two bytes in the given order: bytes 0x41 0x00 give 0x0041 as little-endian and 0x4100 as
// big-endian.
inline char16_t UnitAt(const unsigned char* p, ByteOrder order) {
  return order == ByteOrder::LittleEndian ? static_cast<char16_t>(p[0] | (p[1] << 8))
                                          : static_cast<char16_t>((p[0] << 8) | p[1]);
}

}  // namespace

qsizetype DecodeUtf16(QByteArrayView bytes, ByteOrder order, char16_t* out) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  // An odd last byte is left out of this count and handled after the loop, so 5 bytes give 2 whole
  // units and then a third from the odd byte.
  const qsizetype units = bytes.size() / 2;
  if (order == ByteOrder::LittleEndian && QSysInfo::ByteOrder == QSysInfo::LittleEndian) {
    if (units > 0) std::memcpy(out, p, static_cast<std::size_t>(units) * 2);
  } else {
    for (qsizetype i = 0; i < units; ++i) out[i] = UnitAt(p + 2 * i, order);
  }
  if (bytes.size() % 2 == 0) return units;
  // The odd byte takes the slot out[units], which is why out needs room for (bytes.size() + 1) / 2
  // units.
  out[units] = OddLastByteUnit(p[bytes.size() - 1]);
  return units + 1;
}

QString DecodeUtf16(QByteArrayView bytes, ByteOrder order) {
  // Sized for the most units the decoder can write; truncate then sets the length to the count it
  // returns.
  QString text((bytes.size() + 1) / 2, Qt::Uninitialized);
  text.truncate(DecodeUtf16(bytes, order, reinterpret_cast<char16_t*>(text.data())));
  return text;
}

char* EncodeUtf16To(QStringView text, ByteOrder order, char* out) {
  const char16_t* p = text.utf16();
  if (order == ByteOrder::LittleEndian && QSysInfo::ByteOrder == QSysInfo::LittleEndian) {
    // An empty view may have no data at all, which memcpy must not be given.
    if (text.isEmpty()) return out;
    std::memcpy(out, p, static_cast<std::size_t>(text.size()) * 2);
    return out + text.size() * 2;
  }
  for (qsizetype i = 0; i < text.size(); ++i) {
    const char16_t unit = p[i];
    const char low = static_cast<char>(unit & 0xFF), high = static_cast<char>(unit >> 8);
    *out++ = order == ByteOrder::LittleEndian ? low : high;
    *out++ = order == ByteOrder::LittleEndian ? high : low;
  }
  return out;
}

QByteArray EncodeUtf16(QStringView text, ByteOrder order) {
  QByteArray bytes(text.size() * 2, Qt::Uninitialized);
  EncodeUtf16To(text, order, bytes.data());
  return bytes;
}

// Writes the UTF-8 pattern of the unit's own value, surrogates included: 0xE9 gives C3 A9 and a
// lone 0xD800 gives ED A0 80, so each unit maps back by itself.
char* UnitToCesu8(char16_t unit, char* out) {
  if (unit < 0x80) {
    *out++ = static_cast<char>(unit);
  } else if (unit < 0x800) {
    *out++ = static_cast<char>(0xC0 | (unit >> 6));
    *out++ = static_cast<char>(0x80 | (unit & 0x3F));
  } else {
    *out++ = static_cast<char>(0xE0 | (unit >> 12));
    *out++ = static_cast<char>(0x80 | ((unit >> 6) & 0x3F));
    *out++ = static_cast<char>(0x80 | (unit & 0x3F));
  }
  return out;
}

char* Utf16ToCesu8(QByteArrayView bytes, ByteOrder order, char* out) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  // Clearing the lowest bit drops an odd last byte, which this function never converts.
  const auto* end = p + (bytes.size() & ~qsizetype{1});
  // The ASCII byte of a unit below 0x80, and the one that must be zero.
  const int value = order == ByteOrder::LittleEndian ? 0 : 1;
  while (p < end) {
    // Runs of ASCII four units at a time: the common case of numbers, names and separators.
    while (end - p >= 8) {
      quint64 word;
      std::memcpy(&word, p, 8);
      // For each unit, the mask keeps all of the byte that must be zero and the top bit of the
      // ASCII byte. Any bit left marks a unit of 0x80 or more and ends the run.
      const quint64 zeroHalf = value == 0 ? 0xFF80FF80FF80FF80ull : 0x80FF80FF80FF80FFull;
      if (word & zeroHalf) break;
      out[0] = static_cast<char>(p[value]);
      out[1] = static_cast<char>(p[2 + value]);
      out[2] = static_cast<char>(p[4 + value]);
      out[3] = static_cast<char>(p[6 + value]);
      out += 4;
      p += 8;
    }
    // The fast loop may stop exactly at end, or with fewer than four units left, or at a unit that
    // is not ASCII, which the single-unit step below then converts.
    if (p == end) break;
    out = UnitToCesu8(UnitAt(p, order), out);
    p += 2;
  }
  return out;
}

qsizetype DecodeCesu8(QByteArrayView bytes, char16_t* out, qsizetype* escapes) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const auto* end = p + bytes.size();
  char16_t* o = out;
  // Each step reads at least one byte and writes exactly one unit, so the output never exceeds
  // bytes.size() units.
  qsizetype found = 0;
  while (p < end) {
    const unsigned b = *p;
    if (b < 0x80) {
      *o++ = static_cast<char16_t>(b);
      ++p;
      continue;
    }
    // A lead byte from C0 to DF followed by one continuation byte gives an 11-bit value; for
    // example, C3 A9 gives 0xE9.
    if (b >= 0xC0 && b <= 0xDF && end - p >= 2 && (p[1] & 0xC0) == 0x80) {
      *o++ = static_cast<char16_t>(((b & 0x1F) << 6) | (p[1] & 0x3F));
      p += 2;
      continue;
    }
    if ((b & 0xF0) == 0xE0 && end - p >= 3 && (p[1] & 0xC0) == 0x80 && (p[2] & 0xC0) == 0x80) {
      const auto unit =
          static_cast<char16_t>(((b & 0x0F) << 12) | ((p[1] & 0x3F) << 6) | (p[2] & 0x3F));
      // A unit in the escape range is counted unless it follows a high surrogate, where it is the
      // second half of a pair.
      if (IsEscapeUnit(unit) && (o == out || !QChar::isHighSurrogate(o[-1]))) ++found;
      *o++ = unit;
      p += 3;
      continue;
    }
    *o++ = EscapeOfByte(static_cast<unsigned char>(b));
    ++found;
    ++p;
  }
  // Adds to *escapes rather than setting it, so a caller can total the counts of several pieces.
  if (escapes) *escapes += found;
  return o - out;
}

QString DecodeCesu8(QByteArrayView bytes) {
  QString text(bytes.size(), Qt::Uninitialized);
  text.truncate(DecodeCesu8(bytes, reinterpret_cast<char16_t*>(text.data())));
  return text;
}

}  // namespace tavlo
