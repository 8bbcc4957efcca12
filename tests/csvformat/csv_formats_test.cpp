// Files as other programs write them: the encoding, the delimiter and the line end are found,
// the cells come out right, and a save without edits gives the file back.
#include "csvformat/csv_reader.h"
#include "csvformat/csv_writer.h"

#include "csv_test_support.h"

#include <gtest/gtest.h>
#include <QFile>

#include <algorithm>

namespace tavlo {
namespace {

using namespace Qt::StringLiterals;
using test::Rows;

// One sample file under TAVLO_TEST_DATA/formats, with what reading it must report: encoding,
// delimiter, line end, and the rows it must start with. Only as many rows are compared as
// firstRows holds.
struct FormatCase {
  const char* name;
  const char* file;
  TextEncoding encoding;
  char16_t delimiter;
  LineEnd lineEnd;
  Rows firstRows;
  bool writtenInOurForm;  // quotes and line ends as the writer puts them
};

class CsvFormatsTest : public ::testing::TestWithParam<FormatCase> {};

// Returns the whole file, or an empty array if it cannot be opened, which then fails the byte
// comparison.
QByteArray ReadFileBytes(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST_P(CsvFormatsTest, OpensRightAndSavesBack) {
  const FormatCase& c = GetParam();
  const QString path = QStringLiteral(TAVLO_TEST_DATA "/formats/") + QString::fromUtf8(c.file);
  // Each file is read on one thread and on four. Chunks of 7 bytes make the reads split lines and
  // multibyte characters, and both passes must agree with the case.
  for (const int threads : {1, 4}) {
    SCOPED_TRACE(threads);
    test::CollectingSink sink;
    CsvReadOptions options;
    options.threads = threads;
    options.chunkBytes = 7;
    const CsvReadResult result = ReadCsvFile(path, sink, options);
    ASSERT_TRUE(result.ok()) << result.failureCode;
    EXPECT_EQ(result.encoding, c.encoding);
    EXPECT_EQ(static_cast<int>(result.delimiter), static_cast<int>(c.delimiter));
    EXPECT_EQ(result.lineEnd, c.lineEnd);
    // Compares the first firstRows.size() rows, or all rows if fewer were read, so a case need not
    // list the whole file.
    EXPECT_EQ(
        Rows(sink.rows.begin(), sink.rows.begin() + std::min(sink.rows.size(), c.firstRows.size())),
        c.firstRows);
    // Files not in the writer's own quoting and line ends are checked for reading only.
    if (!c.writtenInOurForm) continue;
    test::SheetSource sheet;
    // The sheet counts rows and columns from 1, so each collected cell is stored one up from its
    // vector index.
    for (int row = 1; row <= static_cast<int>(sink.rows.size()); ++row)
      for (int col = 1; col <= static_cast<int>(sink.rows[row - 1].size()); ++col)
        sheet.set(row, col, sink.rows[row - 1][col - 1]);
    // The sheet is encoded back with the detected encoding and delimiter and the widest row's
    // field count, and it must give the file byte for byte. EncodeCsv takes no line end, and every
    // case marked writtenInOurForm uses CR LF.
    EXPECT_EQ(EncodeCsv(sheet, static_cast<int>(sink.rows.size()), result.maxFieldCount,
                        result.encoding, result.delimiter),
              ReadFileBytes(path));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Samples, CsvFormatsTest,
    ::testing::Values(
        // A spreadsheet's 「Unicode テキスト」: UTF-16 LE with its mark, TAB-separated.
        FormatCase{"spreadsheet_unicode_text",
                   "unicode_text.txt",
                   TextEncoding::Utf16Le,
                   u'\t',
                   LineEnd::CrLf,
                   {{u"社員番号"_s, u"氏名"_s, u"部署"_s, u"メモ"_s},
                    {u"1001"_s, u"山田 太郎"_s, u"営業部"_s, u"出張中\r\n来週戻り"_s},
                    {u"1002"_s, u"鈴木 花子"_s, u"総務部"_s, u"「至急」と\"赤字\"で"_s}},
                   true},
        FormatCase{"database_tsv_with_quoted_tabs",
                   "quoted_tabs.tsv",
                   TextEncoding::Utf8,
                   u'\t',
                   LineEnd::Lf,
                   {{u"id"_s, u"name"_s, u"note"_s}, {u"1"_s, u"りんご"_s, u"赤\tと\t緑"_s}},
                   false},
        FormatCase{"semicolons_with_decimal_commas",
                   "decimal_commas.csv",
                   TextEncoding::Utf8,
                   u';',
                   LineEnd::CrLf,
                   {{u"Artikel"_s, u"Preis (€)"_s, u"Menge"_s},
                    {u"Äpfel"_s, u"1,50"_s, u"3"_s},
                    {u"Birnen"_s, u"2,25"_s, u"10"_s},
                    {u"Kiwi; grün"_s, u"0,99"_s, u"1"_s}},
                   true},
        FormatCase{"euc_jp_from_a_unix_server",
                   "euc_jp.csv",
                   TextEncoding::EucJp,
                   u',',
                   LineEnd::CrLf,
                   {{u"氏名"_s, u"住所"_s, u"電話"_s},
                    {u"山田太郎"_s, u"東京都千代田区"_s, u"03-1234-5678"_s}},
                   true},
        FormatCase{"utf16_be_with_bars",
                   "pipe_utf16be.txt",
                   TextEncoding::Utf16Be,
                   u'|',
                   LineEnd::CrLf,
                   {{u"コード"_s, u"名称"_s}, {u"A01"_s, u"ねじ"_s}},
                   true}),
    test::CaseName());

// The user names the encoding: the file is read in it, whatever detection would say, and a
// mark of that encoding is still a mark.
TEST(CsvFormats, AnEncodingNamedByTheUserWins) {
  const QString path = QStringLiteral(TAVLO_TEST_DATA "/formats/euc_jp.csv");
  CsvReadOptions options;
  options.encoding = TextEncoding::Cp932;
  test::CollectingSink asCp932;
  // Reading EUC-JP bytes with CP932 forced: the result reports CP932, some bytes are counted as
  // escapes, and the first cell differs from the EUC-JP reading.
  const CsvReadResult wrong = ReadCsvFile(path, asCp932, options);
  EXPECT_EQ(wrong.encoding, TextEncoding::Cp932);
  EXPECT_GT(wrong.escapeCount, 0);
  EXPECT_NE(asCp932.rows[0][0], u"氏名"_s);

  // A UTF-16 LE byte-order mark followed by a,b in UTF-16 LE. With that encoding named, the mark
  // is consumed and does not reach the first cell.
  QByteArray marked = QByteArray("\xff\xfe") + QByteArray("a\0,\0b\0", 6);
  options.encoding = TextEncoding::Utf16Le;
  EXPECT_EQ(test::ReadBytes(marked, options).rows, (Rows{{u"a"_s, u"b"_s}}));
  options.encoding = TextEncoding::Utf8;
  // Naming UTF-8 for bytes that start with the UTF-8 mark still reports Utf8Bom, and the mark
  // stays out of the first cell.
  const auto [result, rows] = test::ReadBytes(QByteArray("\xef\xbb\xbfx,y"), options);
  EXPECT_EQ(result.encoding, TextEncoding::Utf8Bom);
  EXPECT_EQ(rows, (Rows{{u"x"_s, u"y"_s}}));
}

}  // namespace
}  // namespace tavlo
