/*
 * Tests the CSV reader through ReadBytes, ReadCsvDevice and ReadCsvFile. Table cases fix the rows,
 * encoding, line count and widest row for given bytes, and each must hold for every chunk size in
 * kChunkSizes and when every record is treated as big, on one thread or two. Further tests cover a
 * quote left open across many line ends, escape counts, random bytes read in different chunkings
 * and threads, and limits with their failure codes and the lines delivered before them. The rest
 * cover early stops, progress reports, a receiver ending the read, and files or devices that
 * cannot be opened or read.
 */
#include "csvformat/csv_reader.h"

#include "csv_test_support.h"
#include "support/test_seed.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <random>

#include <sys/stat.h>

namespace tavlo {
namespace {

using namespace Qt::StringLiterals;
using test::Bytes;
using test::ReadBytes;
using test::Rows;

// Sizes that cut the input everywhere: inside CR LF, inside multibyte characters, between a
// quote and the quote doubling it.
constexpr qint64 kChunkSizes[] = {1, 2, 3, 7, qint64{1} << 20};

// Expected outcome for one byte string. encoding defaults to Cp932, so only cases detected
// otherwise name one.
struct ReadCase {
  const char* name;
  QByteArray bytes;
  Rows rows;
  TextEncoding encoding = TextEncoding::Cp932;
};

class CsvReadTest : public ::testing::TestWithParam<ReadCase> {};

// Apart from chunk size all options keep their defaults, so each ReadCase must come out the same
// however the bytes are split.
TEST_P(CsvReadTest, ReadsTheSameRowsWhateverTheChunkSize) {
  const ReadCase& c = GetParam();
  for (const qint64 chunk : kChunkSizes) {
    SCOPED_TRACE(chunk);
    CsvReadOptions options;
    options.chunkBytes = chunk;
    const auto [result, rows] = ReadBytes(c.bytes, options);
    ASSERT_TRUE(result.ok()) << result.failureCode;
    EXPECT_EQ(rows, c.rows);
    EXPECT_EQ(result.encoding, c.encoding);
    // lineCount equals the number of rows, empty rows included, as in empty_line_keeps_numbering.
    EXPECT_EQ(result.lineCount, static_cast<int>(c.rows.size()));
    size_t widest = 0;
    // maxFieldCount must be the widest row's field count, and 0 when there are no rows, as for
    // empty_file.
    for (const auto& row : c.rows) widest = std::max(widest, row.size());
    EXPECT_EQ(result.maxFieldCount, static_cast<int>(widest));
  }
  // Every record read as a big one (bytes released before the hand-over), on one thread and
  // on several.
  for (const int threads : {1, 2}) {
    CsvReadOptions options;
    options.chunkBytes = 3;
    options.threads = threads;
    options.bigRecordBytes = 0;
    const auto [result, rows] = ReadBytes(c.bytes, options);
    ASSERT_TRUE(result.ok()) << result.failureCode;
    EXPECT_EQ(rows, c.rows) << threads;
  }
}

// Line ends: CR, LF and CR LF each end a line, but once the file has a CR, a bare LF outside
// quotes is text. No final line end is needed, and a final one adds no empty row. When the file
// ends inside an open quote, that quote is kept as text, as in a,"b giving "b.
INSTANTIATE_TEST_SUITE_P(
    Lines, CsvReadTest,
    ::testing::Values(
        ReadCase{"two_plain_lines",
                 Bytes("a,b,c\r\n1,2,3\r\n"),
                 {{u"a"_s, u"b"_s, u"c"_s}, {u"1"_s, u"2"_s, u"3"_s}}},
        ReadCase{"cr_alone_ends_a_line", Bytes("a\rb"), {{u"a"_s}, {u"b"_s}}},
        ReadCase{"no_line_end_at_the_end", Bytes("a,b"), {{u"a"_s, u"b"_s}}},
        ReadCase{"final_line_end_adds_no_line", Bytes("a\r\n"), {{u"a"_s}}},
        ReadCase{"empty_file", {}, {}}, ReadCase{"only_a_line_end", Bytes("\r\n"), {{}}},
        ReadCase{"empty_line_keeps_numbering", Bytes("a\r\n\r\nb\r\n"), {{u"a"_s}, {}, {u"b"_s}}},
        ReadCase{"lf_is_text_when_the_file_has_a_cr",
                 Bytes("a,b\nc,d\r\n"),
                 {{u"a"_s, u"b\nc"_s, u"d"_s}}},
        ReadCase{"lf_after_cr_lf_is_text", Bytes("a\r\n\nb\r\n"), {{u"a"_s}, {u"\nb"_s}}},
        ReadCase{"cr_inside_quotes_is_text", Bytes("\"a\rb\"\r\n"), {{u"a\rb"_s}}},
        ReadCase{"lf_only_file", Bytes("a,b\nc,d\n"), {{u"a"_s, u"b"_s}, {u"c"_s, u"d"_s}}},
        ReadCase{"lf_only_empty_line", Bytes("a\n\nb"), {{u"a"_s}, {}, {u"b"_s}}},
        ReadCase{"lf_inside_open_quote", Bytes("\"x\ny\",z\nw\n"), {{u"x\ny"_s, u"z"_s}, {u"w"_s}}},
        ReadCase{"lf_after_doubled_quote_still_inside",
                 Bytes("\"a\"\"\nb\",c\n"),
                 {{u"a\"\nb"_s, u"c"_s}}},
        ReadCase{"lf_inside_quote_after_spaces",
                 Bytes("a, \"x\ny\"\nz"),
                 {{u"a"_s, u"x\ny"_s}, {u"z"_s}}},
        ReadCase{"lf_after_quote_inside_unquoted_field",
                 Bytes("a\"b\nc\"\n"),
                 {{u"a\"b"_s}, {u"c\""_s}}},
        // The file ends inside an open quoted field: its record is read again line by line.
        ReadCase{"file_ends_in_open_quote", Bytes("x\"y,\"b\nc"), {{u"x\"y"_s, u"b"_s}, {u"c"_s}}},
        ReadCase{
            "file_ends_in_open_quote_odd_count", Bytes("a,\"b\nc"), {{u"a"_s, u"\"b"_s}, {u"c"_s}}},
        ReadCase{"quote_opened_at_end_of_file",
                 Bytes("a,b\r\nc,\"d\r\ne,f\r\n"),
                 {{u"a"_s, u"b"_s}, {u"c"_s, u"\"d"_s}, {u"e"_s, u"f"_s}}},
        ReadCase{"quote_opened_on_the_last_line", Bytes("a\r\n\"b"), {{u"a"_s}, {u"\"b"_s}}}),
    test::CaseName());

// Line ends inside a quoted field belong to the field whatever the file's own line ends are. A
// quote that is not the first thing in a field, after leading spaces, opens nothing, so 5",6 gives
// 5" and 6.
INSTANTIATE_TEST_SUITE_P(
    QuotedLineBreaks, CsvReadTest,
    ::testing::Values(
        ReadCase{"web_form_memo_cr_lf",
                 Bytes("id,memo\r\n1,\"line one\r\nline two\"\r\n2,plain\r\n"),
                 {{u"id"_s, u"memo"_s}, {u"1"_s, u"line one\r\nline two"_s}, {u"2"_s, u"plain"_s}}},
        ReadCase{"quoted_cr", Bytes("1,\"a\rb\"\r2"), {{u"1"_s, u"a\rb"_s}, {u"2"_s}}},
        ReadCase{
            "quoted_lf_in_a_cr_file", Bytes("1,\"a\nb\"\r\n2"), {{u"1"_s, u"a\nb"_s}, {u"2"_s}}},
        ReadCase{
            "quoted_lf_in_an_lf_file", Bytes("1,\"a\nb\"\n2\n"), {{u"1"_s, u"a\nb"_s}, {u"2"_s}}},
        ReadCase{"doubled_quotes_across_lines",
                 Bytes("\"say \"\"hi\"\"\r\nbye\",x\r\n"),
                 {{u"say \"hi\"\r\nbye"_s, u"x"_s}}},
        ReadCase{"empty_lines_inside_quotes",
                 Bytes("\"a\r\n\r\n\r\nb\"\r\nc"),
                 {{u"a\r\n\r\n\r\nb"_s}, {u"c"_s}}},
        ReadCase{"quote_inside_unquoted_field_opens_nothing",
                 Bytes("a\"b\r\nc\"\r\n"),
                 {{u"a\"b"_s}, {u"c\""_s}}},
        ReadCase{"one_quote_example", Bytes("5\",6\r\n7\r\n"), {{u"5\""_s, u"6"_s}, {u"7"_s}}},
        ReadCase{"three_quotes_example",
                 Bytes("\"a\",b\"\r\n7\r\n"),
                 {{u"\"a\""_s, u"b\""_s}, {u"7"_s}}},
        ReadCase{"leading_spaces_example", Bytes("  x,\"y\"\r\n"), {{u"x"_s, u"y"_s}}}),
    test::CaseName());

// Field rules: spaces before an opening quote are dropped, but a tab there is kept along with the
// quote. Blanks after an unquoted field are kept. Text after a closing quote is appended, so "a"b
// gives ab. A doubled quote inside quotes is one quote, but outside quotes both are kept. A
// trailing delimiter adds an empty field.
INSTANTIATE_TEST_SUITE_P(
    Fields, CsvReadTest,
    ::testing::Values(
        ReadCase{"quoted_comma", Bytes("\"x,y\",z\r\n"), {{u"x,y"_s, u"z"_s}}},
        ReadCase{"one_quote_is_plain", Bytes("5\",6\r\n"), {{u"5\""_s, u"6"_s}}},
        ReadCase{"three_quotes_are_plain", Bytes("\"a\",b\"\r\n"), {{u"\"a\""_s, u"b\""_s}}},
        ReadCase{"spaces_kept_without_quotes", Bytes("  a,b\r\n"), {{u"  a"_s, u"b"_s}}},
        ReadCase{"spaces_dropped_with_quotes", Bytes("  a,\"b\"\r\n"), {{u"a"_s, u"b"_s}}},
        ReadCase{"trailing_comma_plain", Bytes("a,\r\n"), {{u"a"_s, QString()}}},
        ReadCase{"trailing_comma_quoted", Bytes("\"a\",\r\n"), {{u"a"_s, QString()}}},
        ReadCase{"only_commas", Bytes(",,\r\n"), {{QString(), QString(), QString()}}},
        ReadCase{"doubled_quote_is_one", Bytes("\"a\"\"b\",c\r\n"), {{u"a\"b"_s, u"c"_s}}},
        ReadCase{"text_after_closing_quote_appended",
                 Bytes("\"a\"b,c\"\"\r\n"),
                 {{u"ab"_s, u"c\"\""_s}}},
        ReadCase{"tab_before_field_kept", Bytes("\t\"a\",\"b\"\r\n"), {{u"\t\"a\""_s, u"b"_s}}},
        ReadCase{
            "blanks_after_unquoted_field_kept", Bytes("a \t,\"b\"\r\n"), {{u"a \t"_s, u"b"_s}}},
        ReadCase{"empty_quoted_fields", Bytes("\"\",\"\"\r\n"), {{QString(), QString()}}},
        ReadCase{"ideographic_space_not_skipped",
                 Bytes("\xe3\x80\x80\"a\",\"b\""),
                 {{u"\u3000\"a\""_s, u"b"_s}},
                 TextEncoding::Utf8}),
    test::CaseName());

// Detection without a mark: clear UTF-8 wins even with a stray bad byte, which becomes an escape.
// Yet \xc3\xbd, well-formed UTF-8, reads as CP932, and CP932 text with a few UTF-8 bytes stays
// CP932. The UTF-8 mark gives Utf8Bom and never reaches the first cell. A CP932 trail byte equal
// to a backslash stays inside its character.
INSTANTIATE_TEST_SUITE_P(
    Encodings, CsvReadTest,
    ::testing::Values(
        ReadCase{"cp932", Bytes("\x82\xa0,\x93\xfa\r\n"), {{u"あ"_s, u"日"_s}}},
        ReadCase{"cp932_second_byte_5c", Bytes("\x83\x5c,\x95\x5c\r\n"), {{u"ソ"_s, u"表"_s}}},
        ReadCase{"ascii_reads_as_cp932", Bytes("a\\b,~"), {{u"a\\b"_s, u"~"_s}}},
        ReadCase{"utf8",
                 Bytes("\xe3\x81\x82,\xe6\x97\xa5\r\n"),
                 {{u"あ"_s, u"日"_s}},
                 TextEncoding::Utf8},
        ReadCase{"utf8_lf_only",
                 Bytes("\xe3\x81\x82\n\xc3\xbc"),
                 {{u"あ"_s}, {u"ü"_s}},
                 TextEncoding::Utf8},
        ReadCase{"utf8_emoji", Bytes("\xf0\x9f\x98\x80,x"), {{u"😀"_s, u"x"_s}}, TextEncoding::Utf8},
        ReadCase{"utf8_bom_not_in_a1",
                 Bytes("\xef\xbb\xbf"
                       "a,b\r\n"),
                 {{u"a"_s, u"b"_s}},
                 TextEncoding::Utf8Bom},
        ReadCase{"utf8_bom_alone", Bytes("\xef\xbb\xbf"), {}, TextEncoding::Utf8Bom},
        ReadCase{"utf8_bom_then_quoted_lf",
                 Bytes("\xef\xbb\xbf\"a\nb\"\n"),
                 {{u"a\nb"_s}},
                 TextEncoding::Utf8Bom},
        ReadCase{"almost_utf8_is_cp932", Bytes("\xc3\xa9\x80"), {{u"ﾃｩ\u0080"_s}}},
        ReadCase{"halfwidth_katakana_stays_cp932", Bytes("\xc3\xbd\r\n"), {{u"ﾃｽ"_s}}},
        ReadCase{"utf8_with_one_bad_byte",
                 Bytes("\xe6\x97\xa5\xe6\x9c\xac,\xff\r\n"),
                 {{u"日本"_s, test::Esc(0xff)}},
                 TextEncoding::Utf8},
        ReadCase{"cp932_text_with_some_utf8",
                 Bytes("\x93\xfa\x96\x7b,\xe3\x81\x82\r\n"),
                 {{u"日本"_s, u"縺"_s + test::Esc(0x82)}}}),
    test::CaseName());

// Bytes that form no character become test::Esc of that byte, one per byte. A lead byte cut off by
// a delimiter, quote, line end or end of file does not take in what follows. Single bytes with no
// standard character map to the code points listed, and NUL stays in the cell as text.
INSTANTIATE_TEST_SUITE_P(
    InvalidBytes, CsvReadTest,
    ::testing::Values(
        ReadCase{"cp932_windows_single_bytes",
                 Bytes("\x80,\xa0,\xfd\r\n"),
                 {{u"\u0080"_s, u"\uF8F0"_s, u"\uF8F1"_s}}},
        ReadCase{"cp932_lead_byte_at_the_end", Bytes("a,\x82"), {{u"a"_s, test::Esc(0x82)}}},
        ReadCase{"cp932_lead_byte_before_comma", Bytes("\x82,a\r\n"), {{test::Esc(0x82), u"a"_s}}},
        ReadCase{
            "cp932_lead_byte_before_line_end", Bytes("\x82\r\nb"), {{test::Esc(0x82)}, {u"b"_s}}},
        ReadCase{
            "cp932_lead_byte_before_quote", Bytes("\"\x82\",x\r\n"), {{test::Esc(0x82), u"x"_s}}},
        ReadCase{"utf8_bom_then_broken_character",
                 Bytes("\xef\xbb\xbf\xe3\x81,a"),
                 {{test::Esc(0xe3) + test::Esc(0x81), u"a"_s}},
                 TextEncoding::Utf8Bom},
        ReadCase{
            "nul_bytes_are_text", Bytes("a\0b,c"), {{QStringView(u"a\0b", 3).toString(), u"c"_s}}}),
    test::CaseName());

// A quote left open for 1,000 line ends is taken for a stray one; 999 are a field's own.
TEST(CsvReadRunaway, AThousandLineEndsInAQuotedFieldEndIt) {
  // A quote opens the first line and never closes. After 1,000 line ends it is taken as stray, so
  // the first line reads as two fields with the quote kept, and the 1,200 lines after it read
  // normally: 1,201 rows in all.
  QByteArray stray = "\"start,x\r\n";
  for (int i = 0; i < 1200; ++i) stray += "a,b\r\n";
  // A quoted field with 999 CR LFs before its closing quote stays one field, followed by z, then a
  // last line without a line end.
  QByteArray held = "\"";
  for (int i = 0; i < 999; ++i) held += "x\r\n";
  held += "y\",z\r\nlast";
  for (const qint64 chunk : kChunkSizes) {
    SCOPED_TRACE(chunk);
    CsvReadOptions options;
    options.chunkBytes = chunk;
    const auto [strayResult, strayRows] = ReadBytes(stray, options);
    ASSERT_TRUE(strayResult.ok());
    ASSERT_EQ(strayRows.size(), 1201u);
    EXPECT_EQ(strayRows[0], (std::vector<QString>{u"\"start"_s, u"x"_s}));
    EXPECT_EQ(strayRows[1200], (std::vector<QString>{u"a"_s, u"b"_s}));
    const auto [heldResult, heldRows] = ReadBytes(held, options);
    ASSERT_TRUE(heldResult.ok());
    // A big first record released early leaves the rest to be read again line by line.
    CsvReadOptions big = options;
    // With a 2-byte threshold the first record of each input is big, and both inputs must still
    // give the rows of the default reading.
    big.bigRecordBytes = 2;
    EXPECT_EQ(ReadBytes(stray, big).rows, strayRows);
    EXPECT_EQ(ReadBytes(held, big).rows, heldRows);
    ASSERT_EQ(heldRows.size(), 2u);
    EXPECT_EQ(heldRows[0][0].count(u"\r\n"_s), 999);
    EXPECT_EQ(heldRows[0][1], u"z"_s);
    EXPECT_EQ(heldRows[1], (std::vector<QString>{u"last"_s}));
  }
}

TEST(CsvRead, CountsEscapes) {
  // Escapes are counted per byte. In the first case the lone \x82 is one and the final \xff
  // another, making 2. In the second, after the UTF-8 mark, the cut \xe3\x81 gives two and \xff a
  // third.
  EXPECT_EQ(ReadBytes(Bytes("\x82,\x85\x40\r\n\xff")).result.escapeCount, 2);
  EXPECT_EQ(ReadBytes(Bytes("\xef\xbb\xbf\xe3\x81,\xff")).result.escapeCount, 3);
}

// Any bytes at all: never a crash, and the same rows however the file arrives in chunks.
TEST(CsvReadProperty, ArbitraryBytesReadTheSameInAnyChunks) {
  const char alphabet[] = {',',    '"',    '\r',   '\n',   ' ',    'a',    '\x82', '\xa0',
                           '\xe3', '\x81', '\x80', '\xef', '\xbb', '\xbf', '\xff', '\t'};
  std::mt19937 random(test::Seed(7));
  std::uniform_int_distribution<int> length(0, 40);
  std::uniform_int_distribution<size_t> pick(0, sizeof alphabet - 1);
  // 2,000 random inputs of up to 40 bytes, each read four ways: whole, byte by byte, in 2-byte
  // chunks with bigRecordBytes at 3, and in 4-byte chunks on three threads. The whole read must
  // succeed, and every other read must give its rows.
  for (int iteration = 0; iteration < 2000; ++iteration) {
    QByteArray bytes;
    for (int n = length(random); n > 0; --n) bytes += alphabet[pick(random)];
    SCOPED_TRACE(bytes.toHex().constData());
    CsvReadOptions whole;
    CsvReadOptions byteByByte;
    byteByByte.chunkBytes = 1;
    CsvReadOptions bigOnes;
    bigOnes.chunkBytes = 2;
    bigOnes.bigRecordBytes = 3;
    const auto [wholeResult, wholeRows] = ReadBytes(bytes, whole);
    const auto [pieceResult, pieceRows] = ReadBytes(bytes, byteByByte);
    const auto [bigResult, bigRows] = ReadBytes(bytes, bigOnes);
    // The first pass counts pieces of four bytes on three threads.
    CsvReadOptions threePieces;
    threePieces.chunkBytes = 4;
    threePieces.threads = 3;
    const auto [threeResult, threeRows] = ReadBytes(bytes, threePieces);
    ASSERT_TRUE(wholeResult.ok());
    ASSERT_EQ(pieceRows, wholeRows);
    ASSERT_EQ(bigRows, wholeRows);
    ASSERT_EQ(threeRows, wholeRows);
    ASSERT_EQ(bigResult.escapeCount, wholeResult.escapeCount);
    ASSERT_EQ(pieceResult.encoding, wholeResult.encoding);
    ASSERT_EQ(threeResult.encoding, wholeResult.encoding);
  }
}

// A byte string, the limits to read it under, the failure code expected (kNoFailure for none), and
// how many lines reach both the sink and lineCount before the failure.
struct LimitCase {
  const char* name;
  QByteArray bytes;
  CsvLimits limits;
  int failureCode;
  int linesBeforeFailure;
};

class CsvLimitTest : public ::testing::TestWithParam<LimitCase> {};

TEST_P(CsvLimitTest, FailsWithItsCodeAfterTheLinesBefore) {
  const LimitCase& c = GetParam();
  for (const qint64 chunk : kChunkSizes) {
    SCOPED_TRACE(chunk);
    CsvReadOptions options;
    options.limits = c.limits;
    options.chunkBytes = chunk;
    const auto [result, rows] = ReadBytes(c.bytes, options);
    EXPECT_EQ(result.failureCode, c.failureCode);
    EXPECT_EQ(result.ok(), c.failureCode == kNoFailure);
    // Lines before the failure are counted and delivered, and the failing line is neither.
    EXPECT_EQ(result.lineCount, c.linesBeforeFailure);
    EXPECT_EQ(static_cast<int>(rows.size()), c.linesBeforeFailure);
  }
}

// Builders for a CsvLimits with one field set and the others at their defaults.
constexpr CsvLimits Lines(int n) {
  return {.maxLines = n};
}
constexpr CsvLimits Fields(int n) {
  return {.maxFieldsPerLine = n};
}
constexpr CsvLimits LineBytes(qint64 n) {
  return {.maxLineBytes = n};
}

// Limits are inclusive: a count or byte length equal to the limit passes, and one beyond fails.
// Line bytes exclude the line end. Empty lines count as lines, and commas inside quotes add no
// fields. A quoted record longer than maxLineBytes is read again line by line, which fails only if
// its first line alone is too long, as "abcdefghij is at 11 bytes against 8.
INSTANTIATE_TEST_SUITE_P(
    Limits, CsvLimitTest,
    ::testing::Values(
        LimitCase{"lines_at_limit", Bytes("a\r\nb\r\n"), Lines(2), kNoFailure, 2},
        LimitCase{"lines_beyond", Bytes("a\r\nb\r\nc"), Lines(2), kReadTooManyLines, 2},
        LimitCase{"empty_lines_count", Bytes("\n\n\n"), Lines(2), kReadTooManyLines, 2},
        LimitCase{"fields_at_limit", Bytes("x\r\na,b,c"), Fields(3), kNoFailure, 2},
        LimitCase{"fields_beyond", Bytes("x\r\na,b,c,d\r\ny"), Fields(3), kReadTooManyFields, 1},
        LimitCase{"quoted_commas_do_not_count", Bytes("\"a,b,c,d\",e"), Fields(2), kNoFailure, 1},
        LimitCase{"quoted_fields_beyond", Bytes("\"a\",b,\"c\""), Fields(2), kReadTooManyFields, 0},
        LimitCase{"line_at_limit", Bytes("abcd\r\nx"), LineBytes(4), kNoFailure, 2},
        LimitCase{"line_beyond", Bytes("ab\r\nabcde\r\nx"), LineBytes(4), kReadLineTooLong, 1},
        LimitCase{"line_beyond_without_end", Bytes("ab\r\nabcdefghij"), LineBytes(4),
                  kReadLineTooLong, 1},
        LimitCase{"lf_line_beyond", Bytes("ab\nabcde\nx"), LineBytes(4), kReadLineTooLong, 1},
        // A record of several lines beyond the limit is read line by line.
        LimitCase{"open_quote_beyond", Bytes("\"ab\ncd\nef\ngh\""), LineBytes(8), kNoFailure, 4},
        LimitCase{"first_line_of_open_quote_beyond", Bytes("\"abcdefghij\ncd\""), LineBytes(8),
                  kReadLineTooLong, 0},
        // A long line after the last one allowed is one line too many, however it arrives.
        LimitCase{"long_line_beyond_the_lines",
                  Bytes("a\r\nbcdefghijklmnop\r\n"),
                  {.maxLines = 1, .maxLineBytes = 4},
                  kReadTooManyLines,
                  1}),
    test::CaseName());

TEST(CsvLimits, LongLineFailsBeforeTheRestOfTheFileIsRead) {
  // A file without any line end: the reader must give up once the limit is passed rather than
  // buffer everything first.
  const QByteArray bytes(1 << 20, 'x');
  qint64 lastDone = 0;
  CsvReadOptions options;
  options.limits.maxLineBytes = 1000;
  options.chunkBytes = 256;
  options.progress = [&lastDone](qint64 done, qint64) { lastDone = done; };
  const auto [result, rows] = ReadBytes(bytes, options);
  EXPECT_EQ(result.failureCode, kReadLineTooLong);
  // Progress on the 1 MiB input may reach at most the 1000-byte limit plus two 256-byte chunks.
  EXPECT_LE(lastDone, 1000 + 2 * 256);
}

TEST(CsvLimits, TooManyLinesFailsBeforeTheRestOfTheFileIsRead) {
  QByteArray bytes;
  for (int i = 0; i < 10000; ++i) bytes += "a,b\r\n";
  qint64 lastDone = 0;
  CsvReadOptions options;
  options.limits.maxLines = 10;
  options.chunkBytes = 64;
  options.progress = [&lastDone](qint64 done, qint64) { lastDone = done; };
  const auto [result, rows] = ReadBytes(bytes, options);
  EXPECT_EQ(result.failureCode, kReadTooManyLines);
  // Ten allowed lines plus the failing one take 11 × 5 = 55 bytes, and the read may run at most
  // one 64-byte chunk past them.
  EXPECT_LE(lastDone, 11 * 5 + 64);
}

TEST(CsvLimits, DefaultsAreTheGridsCapacity) {
  const CsvLimits limits;
  EXPECT_EQ(limits.maxLines, 1'048'576);
  EXPECT_EQ(limits.maxFieldsPerLine, 16'384);
  EXPECT_EQ(limits.maxLineBytes, 64 * 1024 * 1024);
}

TEST(CsvRead, ReceiverCanStopTheRead) {
  QByteArray bytes = Bytes("a\r\nb\r\nc\r\n");
  QBuffer device(&bytes);
  device.open(QIODevice::ReadOnly);
  test::CollectingSink sink;
  // The sink asks to stop after its second line, so the read ends with kReadStoppedByReceiver and
  // the third line never arrives.
  sink.stopAfterLine = 2;
  const CsvReadResult result = ReadCsvDevice(device, sink);
  EXPECT_EQ(result.failureCode, kReadStoppedByReceiver);
  EXPECT_EQ(sink.rows, (Rows{{u"a"_s}, {u"b"_s}}));
}

TEST(CsvRead, ReportsProgressUpToTheSize) {
  QByteArray bytes;
  for (int i = 0; i < 1000; ++i) bytes += "\x82\xa0,b\r\n";
  std::vector<std::pair<qint64, qint64>> calls;
  CsvReadOptions options;
  options.chunkBytes = 100;
  options.progress = [&calls](qint64 done, qint64 total) { calls.emplace_back(done, total); };
  ASSERT_TRUE(ReadBytes(bytes, options).result.ok());
  ASSERT_GE(calls.size(), 2u);
  EXPECT_TRUE(std::is_sorted(calls.begin(), calls.end()));
  EXPECT_EQ(calls.back(), std::make_pair(bytes.size(), bytes.size()));
}

// A device that fails four bytes into the pass that follows a given number of seeks: the last
// pass, that of the records, once a read has shown how many seeks come before it; 0 for none.
class FailingDevice : public QBuffer {
 public:
  // A failingSeek_ of 0 never fails. Otherwise reads fail once four bytes have been delivered
  // since the failingSeek_-th seek.
  FailingDevice(QByteArray* bytes, int failingSeek) : QBuffer(bytes), failingSeek_(failingSeek) {}
  int seeks() const { return seeks_; }

  bool seek(qint64 pos) override {
    // The byte count restarts only at the chosen seek, so the passes before it read freely.
    if (++seeks_ == failingSeek_) delivered_ = 0;
    return QBuffer::seek(pos);
  }

 protected:
  qint64 readData(char* data, qint64 maxSize) override {
    // -1 is QIODevice's signal of a read error.
    if (failingSeek_ > 0 && seeks_ >= failingSeek_ && delivered_ >= 4) return -1;
    const qint64 n = QBuffer::readData(data, maxSize);
    // A negative count from QBuffer adds nothing to the bytes delivered.
    delivered_ += std::max<qint64>(n, 0);
    return n;
  }

 private:
  const int failingSeek_;
  int seeks_ = 0;
  qint64 delivered_ = 0;
};

// The first read counts the seeks a successful read makes. The second read fails four bytes into
// the pass after the last of those seeks, so with 4-byte chunks only the first row reaches the
// sink before kReadFailed.
TEST(CsvRead, SystemReadFailureIsAReadError) {
  QByteArray bytes = Bytes("a\r\nb\r\nc\r\n");
  int seeks = 0;
  {
    FailingDevice whole(&bytes, 0);
    // Unbuffered makes each read go straight to readData, so the failure lands at its byte count
    // rather than after QIODevice's own read-ahead.
    whole.open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    test::CollectingSink sink;
    ASSERT_TRUE(ReadCsvDevice(whole, sink).ok());
    seeks = whole.seeks();
  }
  FailingDevice device(&bytes, seeks);
  device.open(QIODevice::ReadOnly | QIODevice::Unbuffered);
  test::CollectingSink sink;
  CsvReadOptions options;
  options.chunkBytes = 4;
  EXPECT_EQ(ReadCsvDevice(device, sink, options).failureCode, kReadFailed);
  EXPECT_EQ(sink.rows, (Rows{{u"a"_s}}));
}

// A device that was never opened gives kReadCannotOpen.
TEST(CsvRead, DeviceNotOpenCannotBeRead) {
  QBuffer device;
  test::CollectingSink sink;
  EXPECT_EQ(ReadCsvDevice(device, sink).failureCode, kReadCannotOpen);
}

class CsvReadFileTest : public ::testing::Test {
 protected:
  // Writes bytes to name in the temporary folder and returns its path. A failed open fails the
  // test but still returns the path.
  QString write(const QString& name, const QByteArray& bytes) {
    const QString path = dir_.filePath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return path;
  }
  // Removed with its files when the fixture is destroyed, as QTemporaryDir does by default.
  QTemporaryDir dir_;
};

TEST_F(CsvReadFileTest, ReadsAFileByPath) {
  // A CP932 file with a non-ASCII name and a quoted field holding a comma, read through the path
  // API with detection left to the reader.
  const QString path =
      write(u"顧客.csv"_s, Bytes("\x8c\xda\x8b\x71,\"\x82\xa0,\x82\xa2\"\r\n1,2\r\n"));
  test::CollectingSink sink;
  const CsvReadResult result = ReadCsvFile(path, sink);
  ASSERT_TRUE(result.ok());
  EXPECT_EQ(result.encoding, TextEncoding::Cp932);
  EXPECT_EQ(sink.rows, (Rows{{u"顧客"_s, u"あ,い"_s}, {u"1"_s, u"2"_s}}));
}

TEST_F(CsvReadFileTest, MissingFileOrFolderCannotBeOpened) {
  test::CollectingSink sink;
  // A missing path and a folder both give kReadCannotOpen, and nothing reaches the sink.
  EXPECT_EQ(ReadCsvFile(dir_.filePath(u"missing.csv"_s), sink).failureCode, kReadCannotOpen);
  ASSERT_TRUE(QDir(dir_.path()).mkdir(u"folder.csv"_s));
  EXPECT_EQ(ReadCsvFile(dir_.filePath(u"folder.csv"_s), sink).failureCode, kReadCannotOpen);
  EXPECT_TRUE(sink.rows.empty());
}

// With no writer at its other end, opening a FIFO would wait forever.
TEST_F(CsvReadFileTest, FifoOrDeviceIsRefusedWithoutWaiting) {
  const QString fifo = dir_.filePath(u"pipe.csv"_s);
  ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
  // A FIFO with no writer and /dev/zero, which never ends, both give kReadNotRegular, and nothing
  // reaches the sink.
  for (const QString& path : {fifo, u"/dev/zero"_s}) {
    test::CollectingSink sink;
    EXPECT_EQ(ReadCsvFile(path, sink).failureCode, kReadNotRegular) << path.toStdString();
    EXPECT_TRUE(sink.rows.empty());
  }
}

}  // namespace
}  // namespace tavlo
