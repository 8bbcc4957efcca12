/*
 * Tests the CSV writer. EncodeCsv turns a cell source into bytes in a chosen encoding, and the
 * tests pin down its quoting and line rules. FindCp932Unencodable and FindUnencodable search a
 * sheet for characters, alone and over threads, and WriteCsvBlocks and WriteCsvFile stream the
 * same bytes with progress reports. Cells come from test::SheetSource or small CsvCellSource
 * subclasses. Random sheets and random bytes, seeded through test::Seed, go through
 * test::ReadBytes and back, to show that what is written reads back and that a save without edits
 * settles.
 */
#include "csvformat/csv_writer.h"

#include "core/euc_jp_codec.h"
#include "core/utf16_codec.h"

#include "csv_test_support.h"
#include "csvformat/csv_reader.h"
#include "support/test_seed.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <atomic>

#include <random>

namespace tavlo {
namespace {

using namespace Qt::StringLiterals;
using test::Bytes;
using test::SheetSource;

// One sheet and the exact CP932 bytes expected. lastRow and lastCol give the range written, which
// may reach past the cells that are set.
struct SheetCase {
  const char* name;
  test::Cells cells;
  int lastRow;
  int lastCol;
  QByteArray bytes;
};

class CsvWriteSheetTest : public ::testing::TestWithParam<SheetCase> {};

TEST_P(CsvWriteSheetTest, WritesEveryLineWithAllItsFields) {
  const SheetCase& c = GetParam();
  EXPECT_EQ(EncodeCsv(SheetSource(c.cells), c.lastRow, c.lastCol, TextEncoding::Cp932), c.bytes);
}

// Every line gets lastCol fields. In trailing_empty_fields, row 1 is "a,," and row 2 is
// ",,\"x,y\"", quoted for its comma. The range -1,-1 still yields one line end, and only_b3 writes
// rows 1 and 2 as bare commas.
INSTANTIATE_TEST_SUITE_P(
    Sheets, CsvWriteSheetTest,
    ::testing::Values(SheetCase{"trailing_empty_fields",
                                {{{1, 1}, u"a"_s}, {{2, 3}, u"x,y"_s}},
                                2,
                                3,
                                Bytes("a,,\r\n,,\"x,y\"\r\n")},
                      SheetCase{"empty_sheet", {}, -1, -1, Bytes("\r\n")},
                      SheetCase{
                          "only_b3", {{{3, 2}, u"text"_s}}, 3, 2, Bytes(",\r\n,\r\n,text\r\n")},
                      SheetCase{"one_cell", {{{1, 1}, u"あ"_s}}, 1, 1, Bytes("\x82\xa0\r\n")}),
    test::CaseName());

// One cell's text and the UTF-8 field it must become; with a 1×1 range the writer adds only the
// CRLF.
struct FieldCase {
  const char* name;
  QString text;
  QByteArray field;  // as UTF-8
};

class CsvWriteFieldTest : public ::testing::TestWithParam<FieldCase> {};

// Going by the cases, a comma, a quote, CR or LF, or a leading space, tab, U+3000 or U+FEFF each
// force quotes, while trailing and inner spaces do not. Quotes are doubled, so a lone quote
// becomes four quotes. An escape (test::Esc) is written as its raw byte; followed by "a" it stays
// bare, followed by "@" it is quoted.
TEST_P(CsvWriteFieldTest, QuotesOnlyWhatTheReaderWouldChange) {
  const SheetSource sheet(test::Cells{{{1, 1}, GetParam().text}});
  EXPECT_EQ(EncodeCsv(sheet, 1, 1, TextEncoding::Utf8), GetParam().field + "\r\n");
}

INSTANTIATE_TEST_SUITE_P(
    Fields, CsvWriteFieldTest,
    ::testing::Values(FieldCase{"plain", u"abc"_s, Bytes("abc")}, FieldCase{"empty", QString(), {}},
                      FieldCase{"comma", u"a,b"_s, Bytes("\"a,b\"")},
                      FieldCase{"quotes_doubled", u"say \"hi\""_s, Bytes("\"say \"\"hi\"\"\"")},
                      FieldCase{"only_a_quote", u"\""_s, Bytes("\"\"\"\"")},
                      FieldCase{"leading_space", u" a"_s, Bytes("\" a\"")},
                      FieldCase{"leading_tab", u"\ta"_s, Bytes("\"\ta\"")},
                      FieldCase{"leading_ideographic_space", u"\u3000a"_s,
                                Bytes("\"\xe3\x80\x80"
                                      "a\"")},
                      FieldCase{"leading_byte_order_mark", u"\uFEFFa"_s,
                                Bytes("\"\xef\xbb\xbf"
                                      "a\"")},
                      FieldCase{"trailing_space", u"a "_s, Bytes("a ")},
                      FieldCase{"inner_space", u"a b"_s, Bytes("a b")},
                      FieldCase{"line_feed_quoted", u"a\nb"_s, Bytes("\"a\nb\"")},
                      FieldCase{"carriage_return_quoted", u"a\rb"_s, Bytes("\"a\rb\"")},
                      FieldCase{"cr_lf_quoted", u"a\r\nb"_s, Bytes("\"a\r\nb\"")},
                      FieldCase{"escape_inside_as_its_byte", u"a"_s + test::Esc(0xff),
                                Bytes("a\xff")},
                      FieldCase{"leading_escape_as_its_byte", test::Esc(0xe3) + u"a"_s,
                                Bytes("\xe3"
                                      "a")},
                      FieldCase{"escapes_making_a_leading_blank_quoted", test::Esc(0x81) + u"@"_s,
                                Bytes("\"\x81@\"")},
                      FieldCase{"japanese", u"日本"_s, Bytes("\xe6\x97\xa5\xe6\x9c\xac")}),
    test::CaseName());

// Only Utf8Bom writes the mark, and it does so even for an empty range, where the output is the
// mark and CRLF.
TEST(CsvWriteEncoding, WritesTheMarkOnlyForUtf8WithMark) {
  const SheetSource sheet(test::Cells{{{1, 1}, u"あ"_s}});
  EXPECT_EQ(EncodeCsv(sheet, 1, 1, TextEncoding::Utf8Bom), Bytes("\xef\xbb\xbf\xe3\x81\x82\r\n"));
  EXPECT_EQ(EncodeCsv(sheet, 1, 1, TextEncoding::Utf8), Bytes("\xe3\x81\x82\r\n"));
  EXPECT_EQ(EncodeCsv(SheetSource(), -1, -1, TextEncoding::Utf8Bom), Bytes("\xef\xbb\xbf\r\n"));
}

// Each character CP932 lacks becomes one "?". 😀 is two UTF-16 units but still yields a single "?",
// while 〜 is written as CP932's own form.
TEST(CsvWriteEncoding, Cp932PutsOneQuestionMarkPerUnencodableCharacter) {
  const SheetSource sheet(test::Cells{{{1, 1}, u"¥100"_s}, {{1, 2}, u"😀é〜あ"_s}});
  EXPECT_EQ(EncodeCsv(sheet, 1, 2, TextEncoding::Cp932), Bytes("?100,??\x81\x60\x82\xa0\r\n"));
}

// Examples keep the order in which characters are first met, row by row, and list each once. Row 1
// holds only encodable text, so the first hit is at row 2, column 2, and a limit of 2 cuts the
// list to two.
TEST(CsvUnencodable, ListsDistinctCharactersAndWhereTheFirstIs) {
  const SheetSource sheet(
      test::Cells{{{1, 1}, u"あ～－"_s}, {{2, 2}, u"¥100 〜 😀"_s}, {{3, 1}, u"¥−‾‖¢£¬—é"_s}});
  const CsvUnencodable found = FindCp932Unencodable(sheet, 3, 2, 20);
  EXPECT_EQ(found.count, 5);
  EXPECT_EQ(found.firstRow, 2);
  EXPECT_EQ(found.firstCol, 2);
  EXPECT_EQ(found.examples, (std::vector<char32_t>{U'¥', U'😀', U'‾', U'é'}));
  EXPECT_EQ(FindCp932Unencodable(sheet, 3, 2, 2).examples.size(), 2u);
}

// The characters EUC-JP and CP932 both hold under different Unicode forms are saved in the form
// the target has, as a converter between the two writes them, and are never asked about. Read
// and written in its own encoding, each code stays as it was.
struct OtherFormCase {
  // Bytes read in `from`, and the bytes expected when the cell is saved in `to`.
  const char* name;
  TextEncoding from;
  QByteArray read;
  TextEncoding to;
  QByteArray saved;
};

class CsvOtherFormTest : public ::testing::TestWithParam<OtherFormCase> {};

// Any encoding other than EUC-JP and CP932 goes to DecodeUtf8, which serves the Utf8 em dash
// cases.
QString DecodeIn(TextEncoding encoding, QByteArrayView bytes) {
  return encoding == TextEncoding::EucJp   ? DecodeEucJp(bytes)
         : encoding == TextEncoding::Cp932 ? DecodeCp932(bytes)
                                           : DecodeUtf8(bytes);
}

// The target must report nothing unencodable and must get its own form, and writing back in the
// source encoding must reproduce the bytes read.
TEST_P(CsvOtherFormTest, IsSavedInTheTargetsForm) {
  const OtherFormCase& c = GetParam();
  const SheetSource sheet(test::Cells{{{1, 1}, DecodeIn(c.from, c.read)}});
  EXPECT_FALSE(FindUnencodable(sheet, 1, 1, c.to).any());
  EXPECT_EQ(EncodeCsv(sheet, 1, 1, c.to), c.saved + "\r\n");
  EXPECT_EQ(EncodeCsv(sheet, 1, 1, c.from), c.read + "\r\n");
}

constexpr TextEncoding kEuc = TextEncoding::EucJp;
constexpr TextEncoding kSjis = TextEncoding::Cp932;

INSTANTIATE_TEST_SUITE_P(
    Characters, CsvOtherFormTest,
    ::testing::Values(
        OtherFormCase{"minus_to_cp932", kEuc, Bytes("\xa1\xdd"), kSjis, Bytes("\x81\x7c")},
        OtherFormCase{"minus_to_euc", kSjis, Bytes("\x81\x7c"), kEuc, Bytes("\xa1\xdd")},
        OtherFormCase{"wave_dash_to_cp932", kEuc, Bytes("\xa1\xc1"), kSjis, Bytes("\x81\x60")},
        // EUC-JP holds ～ U+FF5E itself, as the JIS X 0212 tilde.
        OtherFormCase{"tilde_to_euc", kSjis, Bytes("\x81\x60"), kEuc, Bytes("\x8f\xa2\xb7")},
        OtherFormCase{"double_bar_to_cp932", kEuc, Bytes("\xa1\xc2"), kSjis, Bytes("\x81\x61")},
        OtherFormCase{"double_bar_to_euc", kSjis, Bytes("\x81\x61"), kEuc, Bytes("\xa1\xc2")},
        OtherFormCase{"cent_pound_not_to_cp932", kEuc, Bytes("\xa1\xf1\xa1\xf2\xa2\xcc"), kSjis,
                      Bytes("\x81\x91\x81\x92\x81\xca")},
        OtherFormCase{"cent_pound_not_to_euc", kSjis, Bytes("\x81\x91\x81\x92\x81\xca"), kEuc,
                      Bytes("\xa1\xf1\xa1\xf2\xa2\xcc")},
        OtherFormCase{"broken_bar_to_cp932", kEuc, Bytes("\x8f\xa2\xc3"), kSjis, Bytes("\xfa\x55")},
        OtherFormCase{"broken_bar_to_euc", kSjis, Bytes("\xfa\x55"), kEuc, Bytes("\x8f\xa2\xc3")},
        OtherFormCase{"horizontal_bar_to_cp932", kEuc, Bytes("\xa1\xbd"), kSjis, Bytes("\x81\x5c")},
        // — U+2014, typed or from a UTF-8 file, is ― U+2015 in both.
        OtherFormCase{"em_dash_to_cp932", TextEncoding::Utf8, Bytes("\xe2\x80\x94"), kSjis,
                      Bytes("\x81\x5c")},
        OtherFormCase{"em_dash_to_euc", TextEncoding::Utf8, Bytes("\xe2\x80\x94"), kEuc,
                      Bytes("\xa1\xbd")}),
    test::CaseName());

// Only characters the target holds in no form are asked about; the program's own files, which
// must read back exactly what they were given, still find the other forms unencodable.
TEST(CsvOtherForm, OnlyCharactersWithoutAnyFormAreUnsavable) {
  // − and 〜 have EUC-JP forms and are written, while ① and 😀 become "?" there; CP932 lacks only 😀.
  // The single-character checks below still reject the other forms.
  const SheetSource sheet(test::Cells{{{1, 1}, u"−〜①😀"_s}});
  const CsvUnencodable toEuc = FindUnencodable(sheet, 1, 1, kEuc);
  EXPECT_EQ(toEuc.examples, (std::vector<char32_t>{U'①', U'😀'}));
  EXPECT_EQ(EncodeCsv(sheet, 1, 1, kEuc), Bytes("\xa1\xdd\xa1\xc1??\r\n"));
  EXPECT_EQ(FindUnencodable(sheet, 1, 1, kSjis).examples, (std::vector<char32_t>{U'😀'}));
  EXPECT_FALSE(IsCp932Encodable(u'−'));
  EXPECT_FALSE(IsEucJpEncodable(u'－'));
  // After a kept lead byte, the other form takes the code of its own that stays apart from it.
  const QString afterLead = QChar(EscapeOfByte(0xEE)) + u"¬"_s;
  // Decoding the saved bytes shows the escape unchanged, followed by ￢ U+FFE2 in place of ¬.
  EXPECT_EQ(DecodeCp932(EncodeCsv(SheetSource(test::Cells{{{1, 1}, afterLead}}), 1, 1, kSjis)),
            QChar(EscapeOfByte(0xEE)) + u"￢\r\n"_s);
}

// Comma, quote and line break inside a cell are not characters to report; ① and halfwidth ｱ are
// CP932 characters. With nothing found, firstRow stays 0.
TEST(CsvUnencodable, FindsNothingInAnEncodableSheet) {
  const SheetSource sheet(test::Cells{{{1, 1}, u"顧客,\"名\"\n①ｱ"_s}});
  const CsvUnencodable found = FindCp932Unencodable(sheet, 1, 1);
  EXPECT_FALSE(found.any());
  EXPECT_EQ(found.firstRow, 0);
}

TEST(CsvUnencodable, ManyThreadsFindWhatOneFinds) {
  // Rows spread over many runs: examples recur across runs, the list fills part-way.
  SheetSource sheet;
  // Only rows above 5000 that are multiples of 1500 get a second cell, ten rows from 6000 to
  // 19500. Row 6000 takes index (6000/1500)%6 = 4, "ß", and row 9000 wraps to index 0, "¥".
  const QString unencodable[] = {u"¥"_s, u"😀x"_s, u"‾"_s, u"é"_s, u"ß"_s, u"∖"_s};
  for (int row = 1; row <= 20'000; ++row) {
    sheet.set(row, 1, u"あいう"_s);
    if (row > 5000 && row % 1500 == 0) sheet.set(row, 2, unencodable[(row / 1500) % 6]);
  }
  // The one-thread run is the reference. With 3 examples the list fills before the last runs, and
  // with 8 it does not.
  for (const int maxExamples : {3, 8}) {
    const CsvUnencodable one = FindCp932Unencodable(sheet, 20'000, 2, maxExamples, 1);
    EXPECT_EQ(one.firstRow, 6000);
    EXPECT_EQ(one.firstCol, 2);
    for (const int threads : {2, 5}) {
      const CsvUnencodable many = FindCp932Unencodable(sheet, 20'000, 2, maxExamples, threads);
      EXPECT_EQ(many.count, one.count);
      EXPECT_EQ(many.examples, one.examples) << threads;
      EXPECT_EQ(many.firstRow, one.firstRow);
      EXPECT_EQ(many.firstCol, one.firstCol);
    }
  }
}

// The largest sheet holding one far cell: the check asks only for the cells its rows may hold,
// instead of 17 billion empty ones while the window waits.
constexpr int kFarRow = 1'048'576, kFarCol = 16'384;

// Reports through rowLength that only the far row holds cells, and counts every cell request.
class FarCell : public CsvCellSource {
 public:
  QStringView cell(int row, int col) const override {
    ++asked;
    return row == kFarRow && col == kFarCol ? QStringView(u"¥") : QStringView();
  }
  // How many columns a row may hold, capped at lastCol; 0 lets the check skip a row without asking
  // for any cell.
  int rowLength(int row, int lastCol) const override {
    return row == kFarRow ? std::min(lastCol, kFarCol) : 0;
  }
  // Atomic because the check below runs on two threads that both call cell().
  mutable std::atomic<long long> asked = 0;
};

TEST(CsvUnencodable, AsksOnlyForTheCellsARowMayHold) {
  const FarCell sheet;
  const CsvUnencodable found = FindCp932Unencodable(sheet, kFarRow, kFarCol, 8, 2);
  EXPECT_EQ(found.count, 1);
  EXPECT_EQ(found.firstRow, kFarRow);
  EXPECT_EQ(found.firstCol, kFarCol);
  // One request per column of the far row, 16384 in all, so no other row was asked.
  EXPECT_EQ(sheet.asked.load(), kFarCol);
}

// ---- Round trip: whatever the writer writes, the reader gives back. ----

class RandomSheet {
 public:
  // Each sheet is 1–5 rows by 1–5 columns, and each cell joins 0–4 random pieces, so empty cells
  // occur.
  RandomSheet(std::mt19937& random, const std::vector<QString>& pieces) {
    std::uniform_int_distribution<int> size(1, 5);
    std::uniform_int_distribution<int> pieceCount(0, 4);
    std::uniform_int_distribution<size_t> piece(0, pieces.size() - 1);
    lastRow = size(random);
    lastCol = size(random);
    for (int row = 1; row <= lastRow; ++row) {
      for (int col = 1; col <= lastCol; ++col) {
        QString text;
        for (int n = pieceCount(random); n > 0; --n) text += pieces[piece(random)];
        sheet.set(row, col, text);
      }
    }
  }

  SheetSource sheet;
  int lastRow;
  int lastCol;
};

const std::vector<QString>& AllPieces() {
  // Pieces cover delimiters, quotes, every line end, leading blanks, the mark, and characters some
  // encodings lack. Being static, the list is built once.
  static const std::vector<QString> pieces = {
      u"a"_s,      u"xyz"_s, u"1.5"_s, u","_s,    u"\""_s,     u"\"\""_s, u" "_s,  u"\t"_s,
      u"\u3000"_s, u"\n"_s,  u"\r"_s,  u"\r\n"_s, u"あ"_s,     u"漢字"_s, u"表"_s, u"ソ"_s,
      u"～"_s,     u"①"_s,   u"😀"_s,   u"é"_s,    u"\uFEFF"_s, u"¥"_s,    u"〜"_s};
  return pieces;
}

// Keeps only pieces the encoding can hold, so a round trip never meets a "?" substitution.
std::vector<QString> EncodablePieces(TextEncoding encoding) {
  std::vector<QString> pieces;
  for (const QString& piece : AllPieces())
    if (IsEncodable(encoding, piece)) pieces.push_back(piece);
  return pieces;
}

// True if any UTF-16 unit is 0x80 or above; ASCII-only cells must read back the same whatever
// encoding is detected.
bool HasNonAscii(const RandomSheet& s) {
  for (int row = 1; row <= s.lastRow; ++row)
    for (int col = 1; col <= s.lastCol; ++col)
      for (const QChar ch : s.sheet.cell(row, col))
        if (ch.unicode() >= 0x80) return true;
  return false;
}

// Row count must equal lastRow exactly. A line may read as fewer fields, never more, and missing
// fields are compared as empty cells.
void ExpectSameCells(const RandomSheet& s, const test::Rows& rows) {
  ASSERT_EQ(static_cast<int>(rows.size()), s.lastRow);
  for (int row = 1; row <= s.lastRow; ++row) {
    const auto& fields = rows[row - 1];
    // A line of one empty field reads as a line of none; the cell is empty either way.
    ASSERT_LE(static_cast<int>(fields.size()), s.lastCol);
    for (int col = 1; col <= s.lastCol; ++col) {
      const QString read = col <= static_cast<int>(fields.size()) ? fields[col - 1] : QString();
      EXPECT_EQ(read, s.sheet.cell(row, col).toString()) << "row " << row << " col " << col;
    }
  }
}

struct RoundTripCase {
  const char* name;
  TextEncoding encoding;
  char16_t delimiter = u',';
};

class CsvRoundTripTest : public ::testing::TestWithParam<RoundTripCase> {};

// 500 sheets per case. Chunk sizes cycle through 1, 5 and 1 MiB bytes, so the reader sees fields
// and multibyte characters split at chunk borders.
TEST_P(CsvRoundTripTest, RandomSheetsReadBackUnchanged) {
  const RoundTripCase& c = GetParam();
  const std::vector<QString> pieces = EncodablePieces(c.encoding);
  std::mt19937 random(test::Seed(20240611));
  const qint64 chunkSizes[] = {1, 5, qint64{1} << 20};
  for (int iteration = 0; iteration < 500; ++iteration) {
    const RandomSheet s(random, pieces);
    const QByteArray bytes = EncodeCsv(s.sheet, s.lastRow, s.lastCol, c.encoding, c.delimiter);
    SCOPED_TRACE(testing::Message() << "iteration " << iteration << ", file "
                                    << bytes.toPercentEncoding(" ,\"").constData());
    CsvReadOptions options;
    options.chunkBytes = chunkSizes[iteration % 3];
    // Random cells leave the delimiter, and EUC-JP against CP932, open to doubt: detection has
    // tests of its own.
    options.delimiter = c.delimiter;
    if (c.encoding == TextEncoding::EucJp) options.encoding = c.encoding;
    const auto [result, rows] = test::ReadBytes(bytes, options);
    ASSERT_TRUE(result.ok());
    // For plain UTF-8 the bytes go through Utf8Census; if isUtf8 is false after finish, the reader
    // is expected to report CP932.
    TextEncoding expected = c.encoding;
    if (c.encoding == TextEncoding::Utf8) {
      // Without the mark, a file whose only non-ASCII characters look like CP932 katakana
      // pairs (é, for one) reads as CP932: then its bytes at least must survive.
      Utf8Census census;
      census.feed(bytes);
      census.finish();
      if (!census.isUtf8()) expected = TextEncoding::Cp932;
    }
    EXPECT_EQ(result.encoding, expected);
    // When the encoding was kept or the text is ASCII, cells must match. Otherwise the rows are
    // rebuilt into a sheet, and re-encoding them in the detected encoding must give the very same
    // bytes.
    if (result.encoding == c.encoding || !HasNonAscii(s)) {
      ExpectSameCells(s, rows);
    } else {
      test::SheetSource again;
      for (int row = 1; row <= static_cast<int>(rows.size()); ++row)
        for (int col = 1; col <= static_cast<int>(rows[row - 1].size()); ++col)
          again.set(row, col, rows[row - 1][col - 1]);
      EXPECT_EQ(EncodeCsv(again, s.lastRow, s.lastCol, result.encoding, c.delimiter), bytes);
    }
    // Ends at the first failing sheet instead of reporting up to 500.
    if (HasFailure()) return;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Encodings, CsvRoundTripTest,
    ::testing::Values(RoundTripCase{"utf8", TextEncoding::Utf8},
                      RoundTripCase{"utf8_with_mark", TextEncoding::Utf8Bom},
                      RoundTripCase{"cp932", TextEncoding::Cp932},
                      RoundTripCase{"utf16_le", TextEncoding::Utf16Le},
                      RoundTripCase{"utf16_be", TextEncoding::Utf16Be},
                      RoundTripCase{"euc_jp", TextEncoding::EucJp},
                      RoundTripCase{"cp932_tab", TextEncoding::Cp932, u'\t'},
                      RoundTripCase{"utf16_le_tab", TextEncoding::Utf16Le, u'\t'},
                      RoundTripCase{"utf8_semicolon", TextEncoding::Utf8, u';'},
                      RoundTripCase{"euc_jp_pipe", TextEncoding::EucJp, u'|'}),
    test::CaseName());

// Column 1 is empty, so every line starts with a comma. 4096-byte blocks split the 2000 rows into
// several writes, so progress arrives at least twice, ascending, ending at the total, and the file
// matches EncodeCsv byte for byte.
TEST(CsvWriteFile, WritesTheSameBytesToDiskAndReportsProgress) {
  QTemporaryDir dir;
  const QString path = dir.filePath(u"out.csv"_s);
  SheetSource sheet;
  for (int row = 1; row <= 2000; ++row) sheet.set(row, 2, u"行"_s + QString::number(row));
  std::vector<int> done;
  CsvWriteOptions options;
  options.blockBytes = 4096;
  options.progress = [&done](int rows, int total) {
    EXPECT_EQ(total, 2000);
    done.push_back(rows);
  };
  ASSERT_TRUE(WriteCsvFile(path, sheet, 2000, 2, TextEncoding::Cp932, options).ok());
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(file.readAll(), EncodeCsv(sheet, 2000, 2, TextEncoding::Cp932));
  ASSERT_GE(done.size(), 2u);
  EXPECT_TRUE(std::is_sorted(done.begin(), done.end()));
  EXPECT_EQ(done.back(), 2000);
}

// A sheet of varied rows: short and long, quoted, a big cell, empty rows.
SheetSource VariedSheet(int rows, int cols) {
  // Seed 7 gives the same sheet on every call. Every 97th row stays empty, about a third of cells
  // are left unset, and the 5000-character cell is larger than any small block.
  SheetSource sheet;
  std::mt19937 random(test::Seed(7));
  const QString words[] = {u"東京"_s,        u"a,b"_s,   u" lead"_s,           u"\"q\""_s,
                           u"line\nbreak"_s, u"12345"_s, QString(5000, u'長'), u"x"_s};
  for (int row = 1; row <= rows; ++row) {
    if (row % 97 == 0) continue;
    for (int col = 1; col <= cols; ++col)
      if (random() % 3 != 0) sheet.set(row, col, words[random() % std::size(words)]);
  }
  return sheet;
}

// The bytes written to memory with the given options.
QByteArray WrittenBytes(const CsvCellSource& sheet, int lastRow, int lastCol,
                        const CsvWriteOptions& options) {
  QByteArray bytes;
  // The sink appends each block and returns true to go on; WriteCsvBlocks must report success. The
  // encoding is always Utf8Bom.
  EXPECT_TRUE(WriteCsvBlocks(
      sheet, lastRow, lastCol, TextEncoding::Utf8Bom,
      [&](QByteArrayView b) {
        bytes.append(b);
        return true;
      },
      options));
  return bytes;
}

// One thread is the reference, compared against 1, 2 and 5 threads with blocks of 1 byte, 700
// bytes and 1 MiB.
TEST(CsvWriteBlocks, TheBytesAreTheSameWhateverTheThreadsAndBlocks) {
  const SheetSource sheet = VariedSheet(3000, 7);
  CsvWriteOptions one;
  one.threads = 1;
  const QByteArray expected = WrittenBytes(sheet, 3000, 7, one);
  ASSERT_TRUE(expected.startsWith(kUtf8Bom.toByteArray()));
  for (const int threads : {1, 2, 5})
    for (const qint64 blockBytes : {qint64{1}, qint64{700}, qint64{1} << 20}) {
      CsvWriteOptions options;
      options.threads = threads;
      options.blockBytes = blockBytes;
      std::vector<int> done;
      options.progress = [&done](int rows, int total) {
        EXPECT_EQ(total, 3000);
        done.push_back(rows);
      };
      const QByteArray bytes = WrittenBytes(sheet, 3000, 7, options);
      EXPECT_EQ(bytes, expected) << threads << " threads, blocks of " << blockBytes;
      EXPECT_TRUE(std::is_sorted(done.begin(), done.end()));
      EXPECT_EQ(done.back(), 3000);
      // Every row, even an empty one written as six commas, exceeds a 1-byte block, so progress
      // comes once per row.
      if (blockBytes == 1) {
        EXPECT_EQ(done.size(), 3000u);  // a row at a time
      }
    }
}

// Cells that fail to be read from the given row on, as memory running out would.
class FailingSheet : public CsvCellSource {
 public:
  // Throws for every cell of failingRow or later, whatever the column.
  explicit FailingSheet(int failingRow) : failingRow_(failingRow) {}
  QStringView cell(int row, int) const override {
    if (row >= failingRow_) throw std::bad_alloc();
    return u"cell";
  }

 private:
  int failingRow_;
};

TEST(CsvWriteBlocks, AStoppingSinkOrAFailingCellEndsTheWriteOnTheCallingThread) {
  for (const int threads : {1, 2}) {
    CsvWriteOptions options;
    options.threads = threads;
    options.blockBytes = 64;
    int calls = 0;
    const SheetSource sheet = VariedSheet(2000, 3);
    EXPECT_FALSE(WriteCsvBlocks(
        sheet, 2000, 3, TextEncoding::Cp932, [&](QByteArrayView) { return ++calls < 5; }, options));
    EXPECT_EQ(calls, 5) << threads;
    QByteArray bytes;
    EXPECT_THROW(WriteCsvBlocks(
                     FailingSheet(1500), 2000, 3, TextEncoding::Utf8,
                     [&](QByteArrayView b) {
                       bytes.append(b);
                       return true;
                     },
                     options),
                 std::bad_alloc)
        << threads;
    // Only whole rows before the failing one were handed on.
    EXPECT_LE(bytes.count('\n'), 1499) << threads;
  }
}

// ---- Files from elsewhere: opened and saved without edits, nothing is lost. ----

struct Reread {
  // Rows as read, with the encoding and delimiter detected, so Save writes in the same form.
  test::Rows rows;
  TextEncoding encoding;
  char16_t delimiter;
};

// Comma-separated: random bytes leave the delimiter to chance, and detection has tests of its own.
Reread ReadWhole(const QByteArray& bytes) {
  // The delimiter is fixed to a comma and the encoding left to detection, which is returned
  // alongside the rows.
  CsvReadOptions options;
  options.delimiter = u',';
  const auto [result, rows] = test::ReadBytes(bytes, options);
  EXPECT_TRUE(result.ok());
  return {rows, result.encoding, result.delimiter};
}

// The cells as the sheet holds them: trailing empty fields and rows are no text.
test::Rows Trimmed(test::Rows rows) {
  // Example: rows {"x","",""} and {} trim to the single row {"x"}.
  for (auto& fields : rows)
    while (!fields.empty() && fields.back().isEmpty()) fields.pop_back();
  while (!rows.empty() && rows.back().empty()) rows.pop_back();
  return rows;
}

// What a save without edits writes for the rows as read: the used range, as the sheet saves.
QByteArray Save(const Reread& read) {
  // lastCol is the widest trimmed row. Rows with no fields set no cells and are written as empty
  // fields up to lastCol.
  const test::Rows rows = Trimmed(read.rows);
  test::SheetSource sheet;
  int lastCol = 0;
  for (int row = 1; row <= static_cast<int>(rows.size()); ++row) {
    const auto& fields = rows[row - 1];
    lastCol = std::max(lastCol, static_cast<int>(fields.size()));
    for (int col = 1; col <= static_cast<int>(fields.size()); ++col)
      sheet.set(row, col, fields[col - 1]);
  }
  return EncodeCsv(sheet, static_cast<int>(rows.size()), lastCol, read.encoding, read.delimiter);
}

TEST(CsvLossless, EveryByteValueComesBackInBothEncodings) {
  const struct {
    const char* name;
    QByteArray prefix;
    TextEncoding encoding;
  } kinds[] = {{"cp932", QByteArray(), TextEncoding::Cp932},
               {"utf8", "\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e,", TextEncoding::Utf8},
               {"utf8_with_mark", "\xef\xbb\xbf", TextEncoding::Utf8Bom}};
  for (const auto& kind : kinds) {
    for (int byte = 0; byte < 256; ++byte) {
      SCOPED_TRACE(testing::Message() << kind.name << " byte " << byte);
      // The byte sits between "x" and ",y"; byte 0x2c, for one, makes "x,,y\r\n", three fields.
      const QByteArray bytes = kind.prefix + "x" + static_cast<char>(byte) + ",y\r\n";
      const Reread first = ReadWhole(bytes);
      EXPECT_EQ(first.encoding, kind.encoding);
      const QByteArray saved = Save(first);
      // Bytes that shape a file may come back quoted; every other byte comes back as it was.
      if (byte >= 0x80 || (byte >= 0x30 && byte != 0x7f) || byte == 0) {
        EXPECT_EQ(saved, bytes);
      }
      EXPECT_EQ(Trimmed(ReadWhole(saved).rows), Trimmed(first.rows));
    }
  }
}

// EUC-JP and UTF-16 as named encodings: every byte value, and in UTF-16 every value of either
// byte of a unit, comes back as it was, bar those that shape the file.
TEST(CsvLossless, EveryByteValueComesBackInEucJpAndUtf16) {
  // The encoding is named, so nothing is detected. Shaping bytes skip only the byte-exact check,
  // not the reread.
  auto check = [](const QByteArray& bytes, TextEncoding encoding, bool shaping) {
    CsvReadOptions options;
    options.encoding = encoding;
    options.delimiter = u',';
    const auto [result, rows] = test::ReadBytes(bytes, options);
    ASSERT_TRUE(result.ok());
    EXPECT_EQ(result.encoding, encoding);
    const QByteArray saved = Save({rows, result.encoding, u','});
    if (!shaping) {
      EXPECT_EQ(saved, bytes);
    }
    const auto [again, reread] = test::ReadBytes(saved, options);
    EXPECT_EQ(Trimmed(reread), Trimmed(rows));
  };
  for (int byte = 0; byte < 256; ++byte) {
    SCOPED_TRACE(byte);
    // For EUC-JP byte 0 is still checked exactly. In UTF-16 each byte value is tried as both bytes
    // of a unit, e.g. 0x41 gives units 0x0041 and 0x4100, and only units 0x01–0x2f count as
    // shaping.
    const bool shaping = byte < 0x30 || byte == 0x7f;
    check(QByteArray("x") + static_cast<char>(byte) + ",y\r\n", TextEncoding::EucJp,
          shaping && byte != 0);
    for (const ByteOrder order : {ByteOrder::LittleEndian, ByteOrder::BigEndian}) {
      const TextEncoding encoding =
          order == ByteOrder::LittleEndian ? TextEncoding::Utf16Le : TextEncoding::Utf16Be;
      for (const char16_t unit : {static_cast<char16_t>(byte), static_cast<char16_t>(byte << 8)}) {
        const QString text = u"x"_s + QChar(unit) + u",y\r\n"_s;
        check(ByteOrderMarkOf(encoding).toByteArray() + EncodeUtf16(text, order), encoding,
              unit < 0x30 && unit != 0);
      }
    }
  }
}

// Random bytes, opened and saved without edits: after one save that puts line ends and quoting
// in the writer's form, saving again gives the very same bytes, in either encoding.
TEST(CsvLossless, RandomBytesSettleAfterOneNormalisingSave) {
  // Pieces mix structure bytes, whole multibyte sequences, partial sequences and lone high bytes.
  const std::vector<QByteArray> pieces = {
      ",",        "\"",       "\"\"", "\r",       "\n",       "\r\n",         " ",
      "a",        "\t",       "\x82", "\xa0",     "\x82\xa0", "\x93\xfa",     "\xed\x40",
      "\x85\x40", "\xc3\xbd", "\xe3", "\x81",     "\x80",     "\xe3\x81\x82", "\xef\xbb\xbf",
      "\xf0\x9f", "\xff",     "\xfd", "\xf0\x40", "\x00"};
  std::mt19937 random(test::Seed(11));
  std::uniform_int_distribution<int> length(0, 30);
  std::uniform_int_distribution<size_t> pick(0, pieces.size() - 1);
  int utf8 = 0, cp932 = 0;
  for (int iteration = 0; iteration < 3000; ++iteration) {
    // Every third file starts with the mark. A third inserts a fixed three-byte UTF-8 sequence at
    // odd n, and the rest are left to chance.
    QByteArray bytes = iteration % 3 == 0 ? QByteArray(kUtf8Bom.data(), 3) : QByteArray();
    // A third leans on UTF-8 text, so that detection picks it without the mark too.
    const bool leanUtf8 = iteration % 3 == 1;
    for (int n = length(random); n > 0; --n)
      bytes += leanUtf8 && n % 2 ? QByteArray("\xe3\x81\x82") : pieces[pick(random)];
    SCOPED_TRACE(bytes.toHex().constData());
    const Reread first = ReadWhole(bytes);
    (first.encoding == TextEncoding::Cp932 ? cp932 : utf8) += 1;
    const QByteArray once = Save(first);
    const QByteArray twice = Save(ReadWhole(once));
    // The first save may change the bytes; only the second must repeat the first exactly.
    ASSERT_EQ(twice, once);
  }
  // Of 3000 files, more than 1000 must read as UTF-8 and more than 500 as CP932.
  EXPECT_GT(utf8, 1000);
  EXPECT_GT(cp932, 500);
}

}  // namespace
}  // namespace tavlo
