#include "core/euc_jp_codec.h"

#include "core/text_codec.h"
#include "support/qt_printers.h"
#include "support/test_cases.h"

#include <gtest/gtest.h>

#include <initializer_list>

namespace tavlo {
namespace {

using namespace Qt::StringLiterals;
using test::Bytes;
using test::Esc;

struct DecodeCase {
  const char* name;
  QByteArray bytes;
  QString text;
};

class EucJpDecodeTest : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(EucJpDecodeTest, DecodesAndWritesTheSameBytesBack) {
  EXPECT_EQ(DecodeEucJp(GetParam().bytes), GetParam().text);
  EXPECT_EQ(EncodeEucJp(DecodeEucJp(GetParam().bytes)), GetParam().bytes);
}

INSTANTIATE_TEST_SUITE_P(
    Codes, EucJpDecodeTest,
    ::testing::Values(
        DecodeCase{"ascii_backslash_and_tilde", Bytes("a\\~,"), u"a\\~,"_s},
        DecodeCase{"kanji_and_hiragana", Bytes("\xc6\xfc\xcb\xdc\xb8\xec\xa4\xce"), u"日本語の"_s},
        DecodeCase{"katakana_row", Bytes("\xa5\xc6\xa5\xad\xa5\xb9\xa5\xc8"), u"テキスト"_s},
        DecodeCase{"halfwidth_katakana", Bytes("\x8e\xb1\x8e\xdf"), u"ｱﾟ"_s},
        DecodeCase{"jis_x_0212", Bytes("\x8f\xb0\xa1"), u"丂"_s},
        DecodeCase{"ideographic_space", Bytes("\xa1\xa1"), u"\u3000"_s}),
    test::CaseName());

// A byte that begins no character is kept as its escape and the next byte is read afresh, so
// that a comma or line end never vanishes into a broken character.
INSTANTIATE_TEST_SUITE_P(
    Escapes, EucJpDecodeTest,
    ::testing::Values(DecodeCase{"lead_at_end", Bytes("a\xa4"), u"a"_s + Esc(0xa4)},
                      DecodeCase{"lead_before_comma", Bytes("\xa4,x"), Esc(0xa4) + u",x"_s},
                      DecodeCase{"lead_before_cr_lf", Bytes("\xc6\r\n"), Esc(0xc6) + u"\r\n"_s},
                      DecodeCase{"unassigned_row_follower_read_afresh", Bytes("\xa9\xa1\xa4"),
                                 Esc(0xa9) + u"，"_s},
                      DecodeCase{"kana_prefix_with_bad_follower", Bytes("\x8e\xe0,"),
                                 Esc(0x8e) + Esc(0xe0) + u","_s},
                      DecodeCase{"supplement_cut_short", Bytes("\x8f\xb0"), Esc(0x8f) + Esc(0xb0)},
                      DecodeCase{"cp932_bytes", Bytes("\x82\xa0"), Esc(0x82) + Esc(0xa0)},
                      DecodeCase{"control_range_and_ff", Bytes("\x85\x9f\xff"),
                                 Esc(0x85) + Esc(0x9f) + Esc(0xff)}),
    test::CaseName());

QByteArray Code(std::initializer_list<int> bytes) {
  QByteArray code;
  for (const int b : bytes) code += static_cast<char>(b);
  return code;
}

TEST(EucJpTable, HoldsJisX0208X0212AndHalfwidthKatakanaEachEncodingBackToItsCode) {
  int characters = 0;
  auto check = [&characters](const QByteArray& code) {
    const QString text = DecodeEucJp(code);
    if (text.size() != 1) return;
    ++characters;
    EXPECT_TRUE(IsEucJpEncodable(text)) << code.toHex().constData();
    EXPECT_EQ(EncodeEucJp(text), code) << code.toHex().constData();
  };
  for (int first = 0xa1; first <= 0xfe; ++first) {
    for (int second = 0xa1; second <= 0xfe; ++second) {
      check(Code({first, second}));
      check(Code({0x8f, first, second}));
    }
  }
  for (int kana = 0xa1; kana <= 0xdf; ++kana) check(Code({0x8e, kana}));
  // glibc's table: 6,879 codes of JIS X 0208, 6,067 of JIS X 0212, 63 half-width katakana.
  EXPECT_EQ(characters, 6879 + 6067 + 63);
}

TEST(EucJpTable, EncodableMeansEncodingThenDecodingGivesItBack) {
  for (char32_t ch = 0; ch < 0x10000; ++ch) {
    if (ch >= 0xD800 && ch <= 0xDFFF) continue;
    const QString text(QChar(static_cast<char16_t>(ch)));
    EXPECT_EQ(IsEucJpEncodable(text), DecodeEucJp(EncodeEucJp(text)) == text)
        << std::hex << static_cast<unsigned>(ch);
  }
  EXPECT_TRUE(IsEucJpEncodable(Esc(0x80) + Esc(0xff)));
  // The NEC row 13 of CP932 and emoji are not in EUC-JP.
  EXPECT_FALSE(IsEucJpEncodable(u"①"_s));
  EXPECT_EQ(EncodeEucJp(u"a😀①b"_s), Bytes("a??b"));
}

// Every byte string of up to two bytes, and every three bytes after the JIS X 0212 prefix,
// decodes and encodes back to itself.
TEST(EucJpCodec, EveryShortByteStringComesBack) {
  for (int first = 0; first < 256; ++first) {
    for (int second = -1; second < 256; ++second) {
      QByteArray bytes(1, static_cast<char>(first));
      if (second >= 0) bytes += static_cast<char>(second);
      ASSERT_EQ(EncodeEucJp(DecodeEucJp(bytes)), bytes) << bytes.toHex().constData();
      bytes.prepend('\x8f');
      ASSERT_EQ(EncodeEucJp(DecodeEucJp(bytes)), bytes) << bytes.toHex().constData();
    }
  }
}

struct EvidenceCase {
  const char* name;
  QByteArray bytes;
  bool cutShort;
  bool eucJp;
};

class EucJpEvidenceTest : public ::testing::TestWithParam<EvidenceCase> {};

TEST_P(EucJpEvidenceTest, TellsEucJpFromCp932) {
  EXPECT_EQ(WeighEucJp(GetParam().bytes, GetParam().cutShort).isEucJp(), GetParam().eucJp);
}

QByteArray Euc(QStringView text) {
  return EncodeEucJp(text);
}
QByteArray Sjis(QStringView text) {
  return EncodeCp932(text);
}

INSTANTIATE_TEST_SUITE_P(
    Samples, EucJpEvidenceTest,
    ::testing::Values(
        EvidenceCase{"euc_sentence", Euc(u"氏名,住所\r\n山田太郎,東京都千代田区\r\n"), false, true},
        EvidenceCase{"cp932_sentence", Sjis(u"氏名,住所\r\n山田太郎,東京都千代田区\r\n"), false,
                     false},
        // Every byte of EUC-JP hiragana is also a CP932 half-width katakana: the kana decide.
        EvidenceCase{"euc_hiragana_only", Euc(u"あいうえお"), false, true},
        // Half-width katakana in pairs is valid EUC-JP kanji, but holds no kana there.
        EvidenceCase{"cp932_halfwidth_katakana_pairs", Sjis(u"ﾔﾏﾀﾞ,ｶﾀｶﾅ"), false, false},
        EvidenceCase{"cp932_halfwidth_katakana_odd_run", Sjis(u"ﾔﾏﾀﾞ ﾀﾛｳ"), false, false},
        // Kanji alone that also reads as CP932 without a broken byte: CP932, as before.
        EvidenceCase{"euc_kanji_valid_as_cp932", Euc(u"山田"), false, false},
        EvidenceCase{"euc_kanji_broken_as_cp932", Euc(u"漢字"), false, true},
        // EUC-JP half-width katakana are CP932 kanji codes: ambiguous, CP932.
        EvidenceCase{"euc_halfwidth_katakana", Euc(u"ｱｲｳ"), false, false},
        EvidenceCase{"ascii", Bytes("a,b\r\n"), false, false},
        EvidenceCase{"empty", QByteArray(), false, false},
        EvidenceCase{"euc_with_one_broken_byte", Euc(u"日本語") + Bytes("\xa4,"), false, false},
        // The start of a file, cut inside a character, or a whole file cut short inside its last
        // character: the cut character is not held against either reading.
        EvidenceCase{"euc_cut_inside_a_character", Euc(u"日本語の") + Bytes("\xa4"), true, true},
        EvidenceCase{"euc_ending_inside_a_character", Euc(u"日本語の") + Bytes("\xa4"), false,
                     true},
        EvidenceCase{"euc_ending_inside_the_supplement", Euc(u"あいう") + Bytes("\x8f\xb0"), false,
                     true},
        EvidenceCase{"euc_ending_after_a_kana_prefix", Euc(u"あいう") + Bytes("\x8e"), false, true},
        EvidenceCase{"cp932_ending_inside_a_character", Sjis(u"山田太郎") + Bytes("\x93"), false,
                     false},
        EvidenceCase{"cp932_kana_ending_inside_a_character", Sjis(u"ﾔﾏﾀﾞ") + Bytes("\x83"), false,
                     false}),
    test::CaseName());

}  // namespace
}  // namespace tavlo
