/*
 * Tests the UTF-16 and CESU-8 conversions: whole-range round trips of every 16-bit unit in both
 * byte orders, CESU-8 output that is fed back through the CESU-8 decoder, and the cases where
 * input bytes form no unit and are kept as escapes.
 */
#include "core/utf16_codec.h"

#include "core/text_codec.h"
#include "support/qt_printers.h"
#include "support/test_cases.h"

#include <gtest/gtest.h>

namespace tavlo {
namespace {

using namespace Qt::StringLiterals;
using test::Bytes;

// Builds a string holding each of the 65536 code units once, in order, lone surrogates included,
// so the round trips cover units that pair with nothing.
QString EveryUnit() {
  QString text(0x10000, Qt::Uninitialized);
  for (int unit = 0; unit < 0x10000; ++unit) text[unit] = QChar(static_cast<char16_t>(unit));
  return text;
}

class Utf16OrderTest : public ::testing::TestWithParam<ByteOrder> {};

TEST_P(Utf16OrderTest, EveryUnitAndEveryByteComesBack) {
  const QString units = EveryUnit();
  const QByteArray bytes = EncodeUtf16(units, GetParam());
  // Two bytes per unit, with no byte-order mark added.
  ASSERT_EQ(bytes.size(), 2 * 0x10000);
  EXPECT_EQ(DecodeUtf16(bytes, GetParam()), units);
  // Every value in every byte of a unit: the same bytes again.
  for (int i = 0; i < 0x10000; ++i) {
    // The low byte comes first, so across the loop each byte position takes every value 0 to 255
    // in both orders.
    const char pair[2] = {static_cast<char>(i & 0xFF), static_cast<char>(i >> 8)};
    ASSERT_EQ(EncodeUtf16(DecodeUtf16(QByteArrayView(pair, 2), GetParam()), GetParam()),
              QByteArrayView(pair, 2));
  }
}

TEST_P(Utf16OrderTest, EveryUnitPassesThroughCesu8) {
  // Read through the byte stream the CSV reader scans: one unit at a time, and in runs.
  const QString units = EveryUnit() + u"ab,\r\n\"x\"😀"_s;
  const QByteArray bytes = EncodeUtf16(units, GetParam());
  // A UTF-16 unit takes at most three CESU-8 bytes, so 3/2 of the UTF-16 byte count is enough; the
  // returned end pointer sets the real length.
  QByteArray cesu(bytes.size() * 3 / 2, Qt::Uninitialized);
  cesu.truncate(Utf16ToCesu8(bytes, GetParam(), cesu.data()) - cesu.data());
  EXPECT_EQ(DecodeCesu8(cesu), units);
  // The emoji ends as six bytes, one three-byte sequence per surrogate unit, rather than one
  // four-byte sequence.
  EXPECT_TRUE(cesu.endsWith("ab,\r\n\"x\"\xed\xa0\xbd\xed\xb8\x80"));
  // cut steps by whole units from 0 to 22 bytes, so the head starts anywhere from the last four
  // units of EveryUnit up to the closing quote before the emoji.
  for (qsizetype cut = 0; cut < 24; cut += 2) {
    const QByteArrayView head = QByteArrayView(bytes).sliced(2 * (0x10000 - 4) + cut);
    QByteArray part(head.size() * 3 / 2 + 3, Qt::Uninitialized);
    part.truncate(Utf16ToCesu8(head, GetParam(), part.data()) - part.data());
    EXPECT_EQ(DecodeCesu8(part), DecodeUtf16(head, GetParam())) << cut;
  }
}

INSTANTIATE_TEST_SUITE_P(Orders, Utf16OrderTest,
                         ::testing::Values(ByteOrder::LittleEndian, ByteOrder::BigEndian));

TEST(Utf16Codec, ReadsBothOrders) {
  EXPECT_EQ(DecodeUtf16(Bytes("\x71\x5c\x30\x75\x2c\x00"), ByteOrder::LittleEndian), u"山田,"_s);
  EXPECT_EQ(DecodeUtf16(Bytes("\x5c\x71\x75\x30\x00\x2c"), ByteOrder::BigEndian), u"山田,"_s);
  EXPECT_EQ(EncodeUtf16(u"😀"_s, ByteOrder::BigEndian), Bytes("\xd8\x3d\xde\x00"));
}

TEST(Utf16Codec, ALastOddByteReadsAsItsEscapeOrItsCharacter) {
  // A trailing odd byte reads as itself when plain ASCII ('b'), and as an escape otherwise (0xc3).
  EXPECT_EQ(DecodeUtf16(Bytes("a\0b"), ByteOrder::LittleEndian), u"ab"_s);
  EXPECT_EQ(DecodeUtf16(Bytes("a\0\xc3"), ByteOrder::LittleEndian), u"a"_s + test::Esc(0xc3));
}

TEST(Cesu8, BytesThatAreNoUnitBecomeEscapesAndLoneEscapeUnitsCount) {
  qsizetype escapes = 0;
  QString text(8, Qt::Uninitialized);
  // The last three bytes decode to a single unit equal to Esc(0x80); that lone unit is counted
  // with the three byte escapes, giving 4.
  text.truncate(DecodeCesu8(Bytes("\xff\xe3\x81,\xed\xb2\x80"),
                            reinterpret_cast<char16_t*>(text.data()), &escapes));
  EXPECT_EQ(text, test::Esc(0xff) + test::Esc(0xe3) + test::Esc(0x81) + u","_s + test::Esc(0x80));
  EXPECT_EQ(escapes, 4);
}

}  // namespace
}  // namespace tavlo
