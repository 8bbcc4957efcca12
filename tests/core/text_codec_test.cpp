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

// Every byte that begins no character becomes its escape and reading goes on with the next
// byte, so an ASCII byte after a lead byte survives: a comma or line end must never vanish into
// a broken character.
INSTANTIATE_TEST_SUITE_P(
    Escapes, Cp932DecodeTest,
    ::testing::Values(
        DecodeCase{"windows_single_bytes", Bytes("\x80\xa0\xfd\xfe\xff"),
                   u"\u0080\uF8F0\uF8F1\uF8F2\uF8F3"_s},
        DecodeCase{"user_defined_last", Bytes("\xf9\xfc"), u"\uE757"_s},
        DecodeCase{"lead_at_end", Bytes("a\x82"), u"a"_s + test::Esc(0x82)},
        DecodeCase{"lead_before_comma", Bytes("\x82,"), test::Esc(0x82) + u","_s},
        DecodeCase{"lead_before_cr_lf", Bytes("\x82\r\n"), test::Esc(0x82) + u"\r\n"_s},
        DecodeCase{"lead_before_delete", Bytes("\x82\x7f"), test::Esc(0x82) + u"\x7f"_s},
        DecodeCase{"unassigned_with_ascii_second", Bytes("\x85\x40"), test::Esc(0x85) + u"@"_s},
        DecodeCase{"unassigned_follower_read_afresh", Bytes("\x85\x82\xa0"),
                   test::Esc(0x85) + u"あ"_s},
        DecodeCase{"lead_before_lead", Bytes("\x82\xfd\x82\xa0"), test::Esc(0x82) + u"\uF8F1あ"_s}),
    test::CaseName());

TEST(Cp932Table, HoldsEveryCodeAndEachEncodesBackToItsCharacter) {
  int characters = 0;
  auto check = [&characters](const QByteArray& code) {
    const QString text = DecodeCp932(code);
    // An unassigned code reads as the lead's escape and the second byte.
    ASSERT_LE(text.size(), code.size()) << code.toHex().constData();
    if (text.size() != 1) return;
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
  // The Windows-31J table: 196 single bytes (0x80, 0xA0 and 0xFD-0xFF among them) and 9,604
  // double-byte codes, the 1,880 user-defined ones included.
  EXPECT_EQ(characters, 9800);
}

TEST(Cp932Table, EncodableMeansEncodingThenDecodingGivesItBack) {
  for (char32_t ch = 0; ch < 0x10000; ++ch) {
    if (ch >= 0xD800 && ch <= 0xDFFF) continue;
    const QString text(QChar(static_cast<char16_t>(ch)));
    EXPECT_EQ(IsCp932Encodable(text), DecodeCp932(EncodeCp932(text)) == text)
        << std::hex << static_cast<unsigned>(ch);
  }
}

TEST(Cp932Encode, WritesTheCodeWindowsWritesForDuplicates) {
  // ∵, ￢ and ≒ also sit in the NEC and IBM rows; the JIS row code is the one Windows writes.
  EXPECT_EQ(EncodeCp932(u"∵￢≒"), Bytes("\x81\xe6\x81\xca\x81\xe0"));
  // The NEC-selected rows ED and EE read as their characters and save as the IBM codes.
  EXPECT_EQ(DecodeCp932(Bytes("\xed\x40\xee\xec")), u"纊黑"_s);
  EXPECT_EQ(EncodeCp932(u"纊黑"), Bytes("\xfa\x5c\xfc\x4b"));
  // Except after a kept lead byte that the IBM code's first byte would pair with: there the
  // code the file had keeps the two apart, and the text reads back the same.
  // ￢ has three codes: after a kept EE, neither the JIS code 81CA nor the IBM FA54 will do.
  for (const QByteArray& bytes :
       {Bytes("\xee\xee\x81"), Bytes("\xee\xee\xee\x81\xe3\x81"), Bytes("\xee\xee\xf9")}) {
    const QString text = DecodeCp932(bytes);
    EXPECT_GE(CountEscapes(text), 1);
    EXPECT_EQ(DecodeCp932(EncodeCp932(text)), text) << bytes.toHex().constData();
  }
}

TEST(Cp932Encode, WindowsExtrasAndEscapesEncodeAsTheirBytes) {
  EXPECT_EQ(EncodeCp932(u"\u0080\uF8F0\uF8F1\uF8F2\uF8F3\uE000\uE757"),
            Bytes("\x80\xa0\xfd\xfe\xff\xf0\x40\xf9\xfc"));
  EXPECT_EQ(EncodeCp932(test::Esc(0x80) + test::Esc(0x82) + test::Esc(0xff)),
            Bytes("\x80\x82\xff"));
  EXPECT_TRUE(IsCp932Encodable(test::Esc(0x80) + test::Esc(0xff) + u"\uF8F0\uE000"_s));
}

// Every byte string of one or two bytes decodes and encodes back to itself, except the
// duplicate codes of one character, which come back as the code Windows writes for it.
TEST(LosslessCodecs, EveryShortByteStringComesBack) {
  int duplicates = 0;
  for (int first = 0; first < 256; ++first) {
    for (int second = -1; second < 256; ++second) {
      QByteArray bytes(1, static_cast<char>(first));
      if (second >= 0) bytes += static_cast<char>(second);
      EXPECT_EQ(EncodeUtf8(DecodeUtf8(bytes)), bytes) << bytes.toHex().constData();
      const QString text = DecodeCp932(bytes);
      const QByteArray again = EncodeCp932(text);
      if (again == bytes) continue;
      ++duplicates;
      EXPECT_EQ(DecodeCp932(again), text) << bytes.toHex().constData();
      EXPECT_EQ(CountEscapes(text), 0) << bytes.toHex().constData();
    }
  }
  // The NEC-selected IBM extensions (ED40-EEFC), the NEC row 13 symbols that are also in JIS
  // rows, and the IBM extension symbols that are also in the NEC rows.
  EXPECT_EQ(duplicates, 398);
}

TEST(Escapes, AreCountedAndShownOnlyWhenStandingAlone) {
  const QString text = u"a"_s + QChar(0xDC82) + u"😀"_s + QChar(0xD800) + QChar(0xDC80);
  EXPECT_EQ(CountEscapes(text), 1);
  EXPECT_EQ(ShowEscapes(text), u"a\uFFFD😀"_s + QChar(0xD800) + QChar(0xDC80));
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

struct CensusCase {
  const char* name;
  QByteArray bytes;
  qint64 valid;
  qint64 invalid;
  bool onlyKanaLike;
  bool utf8;
};

class Utf8CensusTest : public ::testing::TestWithParam<CensusCase> {};

TEST_P(Utf8CensusTest, CountsTheSameWhereverTheStreamIsCut) {
  const CensusCase& c = GetParam();
  auto check = [&c](Utf8Census& census) {
    census.finish();
    EXPECT_EQ(census.valid(), c.valid);
    EXPECT_EQ(census.invalid(), c.invalid);
    EXPECT_EQ(census.onlyKanaLike(), c.onlyKanaLike);
    EXPECT_EQ(census.isUtf8(), c.utf8);
  };
  for (qsizetype cut = 0; cut <= c.bytes.size(); ++cut) {
    SCOPED_TRACE(cut);
    Utf8Census census;
    census.feed(QByteArrayView(c.bytes).first(cut));
    census.feed(QByteArrayView(c.bytes).sliced(cut));
    check(census);
  }
  Utf8Census byteByByte;
  for (const char b : c.bytes) byteByByte.feed(QByteArrayView(&b, 1));
  check(byteByByte);
  // Counted in two parts on their own and merged, as threads count the pieces of a file.
  for (qsizetype cut = 0; cut <= c.bytes.size(); ++cut) {
    SCOPED_TRACE(cut);
    const QByteArrayView rest = QByteArrayView(c.bytes).sliced(cut);
    Utf8Census first;
    Utf8Census second;
    first.feed(QByteArrayView(c.bytes).first(cut));
    second.feed(rest);
    first.merge(second, rest.first(std::min<qsizetype>(rest.size(), 3)));
    check(first);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Streams, Utf8CensusTest,
    ::testing::Values(
        CensusCase{"empty", {}, 0, 0, true, false},
        CensusCase{"ascii_is_not_utf8", Bytes("plain, text\r\n"), 0, 0, true, false},
        CensusCase{"japanese", Bytes("\xe3\x81\x82\xe6\x97\xa5"), 2, 0, false, true},
        CensusCase{"emoji", Bytes("\xf0\x9f\x98\x80"), 1, 0, false, true},
        CensusCase{"one_bad_byte_among_many", Bytes("\xe3\x81\x82\xe3\x81\x84\xff"), 2, 1, false,
                   true},
        CensusCase{"as_many_bad_as_good", Bytes("\xe3\x81\x82\xff"), 1, 1, false, false},
        CensusCase{"overlong", Bytes("\xc0\x80"), 0, 2, true, false},
        CensusCase{"surrogate", Bytes("\xed\xa0\x80"), 0, 3, true, false},
        CensusCase{"beyond_10ffff", Bytes("\xf4\x90\x80\x80"), 0, 4, true, false},
        CensusCase{"cut_short_at_end", Bytes("\xe3\x81\x82\xe3\x81"), 1, 2, false, false},
        CensusCase{"bad_lead_follower_read_afresh", Bytes("\xe3\xe3\x81\x82"), 1, 1, false, false},
        CensusCase{"cp932_japanese", Bytes("\x82\xa0\x93\xfa"), 0, 4, true, false},
        // ﾃｽ in CP932 is C3 BD: valid UTF-8, but every sequence could be two katakana.
        CensusCase{"halfwidth_katakana_pair", Bytes("\xc3\xbd"), 1, 0, true, false},
        CensusCase{"katakana_like_with_real_utf8", Bytes("\xc3\xbd\xe3\x81\x82"), 2, 0, false,
                   true},
        // é is C3 A9, both bytes in A1-DF as well: Latin text alone reads as CP932.
        CensusCase{"latin_accents_look_like_katakana", Bytes("caf\xc3\xa9"), 1, 0, true, false},
        CensusCase{"latin_two_bytes",
                   Bytes("Stra\xc3\x9f"
                         "e"),
                   1, 0, false, true}),
    test::CaseName());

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
                      DecodeCase{"cut_short_keeps_comma", Bytes("\xe3\x81,"),
                                 test::Esc(0xe3) + test::Esc(0x81) + u","_s},
                      DecodeCase{"overlong", Bytes("\xc0\x80"), test::Esc(0xc0) + test::Esc(0x80)},
                      DecodeCase{"surrogate", Bytes("\xed\xa0\x80"),
                                 test::Esc(0xed) + test::Esc(0xa0) + test::Esc(0x80)},
                      DecodeCase{"bad_lead_follower_read_afresh", Bytes("\xe3\xc3\xa9"),
                                 test::Esc(0xe3) + u"é"_s},
                      DecodeCase{"cut_at_end", Bytes("a\xf0\x9f\x98"),
                                 u"a"_s + test::Esc(0xf0) + test::Esc(0x9f) + test::Esc(0x98)}),
    test::CaseName());

TEST(Utf8Encode, WritesPairsAsOneCharacterEscapesAsBytesOtherLoneSurrogatesAsReplacement) {
  const QString text = u"aé日😀"_s + QChar(0xDC00) + QChar(0xDCE3);
  EXPECT_EQ(EncodeUtf8(text), Bytes("a\xc3\xa9\xe6\x97\xa5\xf0\x9f\x98\x80\xef\xbf\xbd\xe3"));
}

}  // namespace
}  // namespace tavlo
