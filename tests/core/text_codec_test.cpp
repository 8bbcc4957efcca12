#include "core/text_codec.h"

#include "support/qt_printers.h"
#include "support/test_cases.h"

#include <gtest/gtest.h>

namespace tavlo {
namespace {

using namespace Qt::StringLiterals;
using test::Bytes;

struct DecodeCase {
  const char* name;
  QByteArray bytes;
  QString text;
};

class Cp932DecodeTest : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(Cp932DecodeTest, DecodesLikeWindows31J) {
  EXPECT_EQ(DecodeCp932(GetParam().bytes), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
    Codes, Cp932DecodeTest,
    ::testing::Values(DecodeCase{"backslash_not_yen", Bytes("\x5c"), u"\\"_s},
                      DecodeCase{"tilde_not_overline", Bytes("\x7e"), u"~"_s},
                      DecodeCase{"control_bytes", Bytes("\x00\x1f\x7f"),
                                 QStringView(u"\0\x1f\x7f", 3).toString()},
                      DecodeCase{"hiragana", Bytes("\x82\xa0"), u"あ"_s},
                      DecodeCase{"wave_dash_is_fullwidth_tilde", Bytes("\x81\x60"), u"\uFF5E"_s},
                      DecodeCase{"fullwidth_backslash", Bytes("\x81\x5f"), u"\uFF3C"_s},
                      DecodeCase{"second_byte_5c", Bytes("\x83\x5c\x95\x5c"), u"ソ表"_s},
                      DecodeCase{"nec_special", Bytes("\x87\x40"), u"①"_s},
                      DecodeCase{"ibm_extension", Bytes("\xfa\x40"), u"ⅰ"_s},
                      DecodeCase{"user_defined_area", Bytes("\xf0\x40"), u"\uE000"_s},
                      DecodeCase{"halfwidth_katakana", Bytes("\xa6\xdf"), u"ｦﾟ"_s},
                      DecodeCase{"ascii_run_then_kanji", Bytes("abcdefghijk\x93\xfa"),
                                 u"abcdefghijk日"_s}),
    test::CaseName());

// Every broken sequence becomes U+FFFD, and an ASCII byte after a lead byte survives, since a
// comma or line end must never vanish into a broken character.
INSTANTIATE_TEST_SUITE_P(
    InvalidBytes, Cp932DecodeTest,
    ::testing::Values(DecodeCase{"no_character_bytes", Bytes("\x80\xa0\xfd\xfe\xff"),
                                 u"\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD"_s},
                      DecodeCase{"lead_at_end", Bytes("a\x82"), u"a\uFFFD"_s},
                      DecodeCase{"lead_before_comma", Bytes("\x82,"), u"\uFFFD,"_s},
                      DecodeCase{"lead_before_cr_lf", Bytes("\x82\r\n"), u"\uFFFD\r\n"_s},
                      DecodeCase{"lead_before_delete", Bytes("\x82\x7f"), u"\uFFFD\x7f"_s},
                      DecodeCase{"unassigned_with_ascii_second", Bytes("\x85\x40"), u"\uFFFD@"_s},
                      DecodeCase{"unassigned_with_high_second", Bytes("\x85\x80x"), u"\uFFFDx"_s},
                      DecodeCase{"lead_before_lead", Bytes("\x82\xfd\x82\xa0"),
                                 u"\uFFFD\uFFFDあ"_s}),
    test::CaseName());

TEST(Cp932Table, HoldsEveryCodeAndEachEncodesBackToItsCharacter) {
  int characters = 0;
  auto check = [&characters](const QByteArray& code) {
    const QString text = DecodeCp932(code);
    // An unassigned code with an ASCII second byte reads as U+FFFD and that ASCII character.
    ASSERT_LE(text.size(), code.size()) << code.toHex().constData();
    if (text.size() != 1 || text[0] == QChar(0xFFFD)) return;
    ++characters;
    EXPECT_TRUE(IsCp932Encodable(text)) << code.toHex().constData();
    EXPECT_EQ(DecodeCp932(EncodeCp932(text)), text) << code.toHex().constData();
  };
  for (int b = 0; b < 256; ++b) {
    if ((b >= 0x81 && b <= 0x9f) || (b >= 0xe0 && b <= 0xfc)) {
      for (int second = 0x40; second <= 0xfc; ++second) {
        if (second == 0x7f) continue;
        const char code[2] = {static_cast<char>(b), static_cast<char>(second)};
        check(QByteArray(code, 2));
      }
    } else {
      check(QByteArray(1, static_cast<char>(b)));
    }
  }
  // The size of the Windows-31J table: 191 single bytes and 9,604 double-byte codes.
  EXPECT_EQ(characters, 9795);
}

TEST(Cp932Table, EncodableMeansEncodingThenDecodingGivesItBack) {
  for (char32_t ch = 0; ch < 0x10000; ++ch) {
    if (ch >= 0xD800 && ch <= 0xDFFF) continue;
    const QString text(QChar(static_cast<char16_t>(ch)));
    EXPECT_EQ(IsCp932Encodable(text), DecodeCp932(EncodeCp932(text)) == text)
        << std::hex << static_cast<unsigned>(ch);
  }
}

TEST(Cp932Encode, WritesTheCodeIconvWritesForDuplicates) {
  // ∵, ￢ and ≒ also sit in the NEC and IBM rows; the JIS row code is the one iconv writes.
  EXPECT_EQ(EncodeCp932(u"∵￢≒"), Bytes("\x81\xe6\x81\xca\x81\xe0"));
}

struct LookAlike {
  const char* name;
  QString unencodable;
  QString encodable;  // what Windows-31J has in its place
};

class Cp932LookAlikeTest : public ::testing::TestWithParam<LookAlike> {};

TEST_P(Cp932LookAlikeTest, OnlyTheWindowsFormIsEncodable) {
  EXPECT_FALSE(IsCp932Encodable(GetParam().unencodable));
  EXPECT_EQ(EncodeCp932(GetParam().unencodable), Bytes("?"));
  EXPECT_TRUE(IsCp932Encodable(GetParam().encodable));
}

INSTANTIATE_TEST_SUITE_P(
    Characters, Cp932LookAlikeTest,
    ::testing::Values(LookAlike{"yen", u"¥"_s, u"\\"_s}, LookAlike{"wave_dash", u"〜"_s, u"～"_s},
                      LookAlike{"minus", u"−"_s, u"－"_s}, LookAlike{"overline", u"‾"_s, u"~"_s},
                      LookAlike{"double_bar", u"‖"_s, u"∥"_s}, LookAlike{"cent", u"¢"_s, u"￠"_s},
                      LookAlike{"pound", u"£"_s, u"￡"_s}, LookAlike{"not", u"¬"_s, u"￢"_s},
                      LookAlike{"em_dash", u"—"_s, u"―"_s}, LookAlike{"emoji", u"😀"_s, u"☆"_s}),
    test::CaseName());

TEST(Cp932Encode, PutsOneReplacementPerUnencodableCharacter) {
  qsizetype replaced = 0;
  QByteArray out(64, '\0');
  const QString text = u"a¥b😀c"_s + QChar(0xD83D) + u"xあ"_s;
  out.truncate(EncodeCp932To(text, out.data(), '?', &replaced) - out.data());
  EXPECT_EQ(out, Bytes("a?b?c?x\x82\xa0"));
  EXPECT_EQ(replaced, 3);
}

struct Utf8Case {
  const char* name;
  QByteArray bytes;
  bool valid;
};

class Utf8ValidatorTest : public ::testing::TestWithParam<Utf8Case> {};

TEST_P(Utf8ValidatorTest, GivesTheSameAnswerWhereverTheStreamIsCut) {
  const QByteArray& bytes = GetParam().bytes;
  for (qsizetype cut = 0; cut <= bytes.size(); ++cut) {
    Utf8Validator validator;
    validator.feed(QByteArrayView(bytes).first(cut));
    validator.feed(QByteArrayView(bytes).sliced(cut));
    EXPECT_EQ(validator.finish(), GetParam().valid) << "cut at " << cut;
  }
  Utf8Validator byteByByte;
  for (const char b : bytes) byteByByte.feed(QByteArrayView(&b, 1));
  EXPECT_EQ(byteByByte.finish(), GetParam().valid);
}

INSTANTIATE_TEST_SUITE_P(
    Streams, Utf8ValidatorTest,
    ::testing::Values(Utf8Case{"empty", {}, true},
                      Utf8Case{"ascii", Bytes("plain, text\r\n"), true},
                      Utf8Case{"two_bytes", Bytes("caf\xc3\xa9"), true},
                      Utf8Case{"japanese", Bytes("\xe3\x81\x82\xe6\x97\xa5"), true},
                      Utf8Case{"emoji", Bytes("\xf0\x9f\x98\x80"), true},
                      Utf8Case{"last_code_point", Bytes("\xf4\x8f\xbf\xbf"), true},
                      Utf8Case{"overlong_two", Bytes("\xc0\x80"), false},
                      Utf8Case{"overlong_three", Bytes("\xe0\x80\xaf"), false},
                      Utf8Case{"overlong_four", Bytes("\xf0\x8f\xbf\xbf"), false},
                      Utf8Case{"surrogate", Bytes("\xed\xa0\x80"), false},
                      Utf8Case{"beyond_10ffff", Bytes("\xf4\x90\x80\x80"), false},
                      Utf8Case{"stray_continuation", Bytes("a\x80"), false},
                      Utf8Case{"cut_short_at_end", Bytes("\xe3\x81"), false},
                      Utf8Case{"cut_short_by_ascii", Bytes("\xe3\x81,"), false},
                      Utf8Case{"five_byte_form", Bytes("\xf8\x88\x80\x80\x80"), false},
                      Utf8Case{"cp932_text", Bytes("\x82\xa0\x93\xfa"), false}),
    test::CaseName());

TEST(Utf8Validator, NotesNonAsciiBytes) {
  Utf8Validator ascii;
  ascii.feed("a,b\r\n");
  EXPECT_FALSE(ascii.sawNonAscii());
  Utf8Validator japanese;
  japanese.feed("a,\xe3\x81\x82");
  EXPECT_TRUE(japanese.sawNonAscii());
}

class Utf8DecodeTest : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(Utf8DecodeTest, Decodes) {
  const QByteArray& bytes = GetParam().bytes;
  QString text(bytes.size(), Qt::Uninitialized);
  text.truncate(DecodeUtf8(bytes, reinterpret_cast<char16_t*>(text.data())));
  EXPECT_EQ(text, GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
    Sequences, Utf8DecodeTest,
    ::testing::Values(DecodeCase{"japanese", Bytes("\xe3\x81\x82,x"), u"あ,x"_s},
                      DecodeCase{"emoji", Bytes("\xf0\x9f\x98\x80"), u"😀"_s},
                      DecodeCase{"cut_short_keeps_comma", Bytes("\xe3\x81,"), u"\uFFFD,"_s},
                      DecodeCase{"overlong", Bytes("\xc0\x80"), u"\uFFFD\uFFFD"_s},
                      DecodeCase{"surrogate", Bytes("\xed\xa0\x80"), u"\uFFFD\uFFFD\uFFFD"_s},
                      DecodeCase{"cut_at_end", Bytes("a\xf0\x9f\x98"), u"a\uFFFD"_s}),
    test::CaseName());

TEST(Utf8Encode, WritesPairsAsOneCharacterAndLoneSurrogatesAsReplacement) {
  const QString text = u"aé日😀"_s + QChar(0xDC00);
  QByteArray out(text.size() * 3, '\0');
  out.truncate(EncodeUtf8To(text, out.data()) - out.data());
  EXPECT_EQ(out, Bytes("a\xc3\xa9\xe6\x97\xa5\xf0\x9f\x98\x80\xef\xbf\xbd"));
}

}  // namespace
}  // namespace tavlo
