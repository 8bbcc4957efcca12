// A file read and written back in its own style: untouched rows give their bytes back, changed
// rows only change themselves.
#include "core/euc_jp_codec.h"
#include "core/utf16_codec.h"
#include "csvformat/csv_store_sink.h"
#include "csvformat/csv_writer.h"

#include <gtest/gtest.h>
#include <QBuffer>

#include <optional>
#include <random>
#include <string>
#include <vector>

#include "csvformat/csv_test_support.h"
#include "support/test_seed.h"

namespace tavlo {
namespace {

using namespace Qt::StringLiterals;
using test::Bytes;
using test::CaseName;

class StoreSource : public CsvCellSource {
 public:
  explicit StoreSource(const CellStore& cells) : cells_(cells) {}
  QStringView cell(int row, int col) const override { return cells_.view(row, col); }

 private:
  const CellStore& cells_;
};

struct Opened {
  CsvReadResult result;
  CellStore cells;
  FileStyle style;
};

// Reads bytes as the editor opens a file. Small chunks and batches on several threads put
// chunk ends between a CR and its LF and inside records.
Opened Open(QByteArray bytes, int threads = 1, qint64 chunkBytes = 1 << 20) {
  QBuffer device(&bytes);
  device.open(QIODevice::ReadOnly);
  CsvReadOptions options;
  options.threads = threads;
  options.chunkBytes = chunkBytes;
  options.batchBytes = 64;
  Opened opened;
  CsvStoreSink sink(opened.cells);
  opened.result = ReadCsvDevice(device, sink, options);
  opened.style = sink.style(opened.result);
  return opened;
}

QByteArray Save(const Opened& opened, TextEncoding encoding, int threads = 1,
                std::optional<char16_t> delimiter = std::nullopt) {
  const CsvStyledSheet styled{opened.cells, opened.style};
  const StoreSource source(opened.cells);
  CsvWriteOptions options;
  options.styled = &styled;
  options.delimiter = delimiter.value_or(opened.result.delimiter);
  options.threads = threads;
  options.blockBytes = 16;
  QByteArray bytes;
  WriteCsvBlocks(
      source, styled.lastRow(), std::max(opened.cells.lastUsedCol(), 1), encoding,
      [&bytes](QByteArrayView block) {
        bytes.append(block);
        return true;
      },
      options);
  return bytes;
}

QByteArray SaveAsRead(const Opened& opened) {
  return Save(opened, opened.result.encoding);
}

// ---- files that come back byte for byte ----

struct SameBytesCase {
  std::string name;
  QByteArray bytes;
};

class SameBytesTest : public ::testing::TestWithParam<SameBytesCase> {};

TEST_P(SameBytesTest, OpenAndSaveGivesTheFileBack) {
  const QByteArray& bytes = GetParam().bytes;
  for (const int threads : {1, 3}) {
    for (const qint64 chunk : {qint64{1} << 20, qint64{3}}) {
      const Opened opened = Open(bytes, threads, chunk);
      ASSERT_TRUE(opened.result.ok());
      EXPECT_EQ(SaveAsRead(opened), bytes) << "threads " << threads << ", chunk " << chunk;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Styles, SameBytesTest,
    ::testing::Values(
        SameBytesCase{"LfQuoted", "\"id\",\"name\"\n\"1\",\"a, b\"\n\"2\",\"say \"\"hi\"\"\"\n"},
        SameBytesCase{"MixedQuotingAndLineEnds", "a,\"b\",c\r\n\"x\",y,\"\"\r1,2,3\r\n"},
        SameBytesCase{"RaggedAndTrailingEmptyFields", "a,b,,,\r\nc\r\n,,\r\nd,e,f,g\r\n"},
        SameBytesCase{"BlankLinesAtTheEnd", "a,b\r\n\r\n\r\n"},
        SameBytesCase{"NoFinalLineEnd", "a,b\nc,d"},
        SameBytesCase{"BlanksAfterCommas", "a, b, c\r\n1, \"2\", 3\r\n"},
        SameBytesCase{"TextAfterClosingQuote", "\"a\"b,\"c\"\r\n"},
        SameBytesCase{"QuotedLineEndsInside", "\"x\r\ny\",z\r\n\"p\nq\",r\r\n"},
        SameBytesCase{"StrayQuotes", "5\",6\r\n\"a\",b\"\r\n"}, SameBytesCase{"EmptyFile", ""},
        SameBytesCase{"OnlyALineEnd", "\r\n"},
        SameBytesCase{"Utf8WithMark", "\xEF\xBB\xBF\xE6\x97\xA5\xE6\x9C\xAC,\"\xE8\xAA\x9E\"\n"},
        SameBytesCase{"Utf8MarkAlone", "\xEF\xBB\xBF"},
        SameBytesCase{"Cp932WithTwinCodes", "\xED\x40,\x87\x90,\xFA\x4A\r\n\x93\xFA,\x96\x7B\r\n"},
        SameBytesCase{"InvalidBytes", "\x81\x20,\"\xFF\"\r\n\x82\r\n"},
        SameBytesCase{"QuoteLeftOpen", "a,\"b\r\nc,d\r\n"},
        // UTF-16 cut after half a unit, whatever that byte is.
        SameBytesCase{"Utf16LeOddLastByte", QByteArray("\xFF\xFE"
                                                       "a\0,\0\xC3",
                                                       7)},
        SameBytesCase{"Utf16BeOddLastByte", QByteArray("\xFE\xFF\0a\0\r\0\n\xC3", 9)},
        SameBytesCase{"Utf16OddAsciiLastByte", QByteArray("\xFF\xFE"
                                                          "a\0b",
                                                          5)},
        SameBytesCase{"Utf16OddLineEndLastByte", QByteArray("\xFF\xFE"
                                                            "a\0\r",
                                                            5)},
        SameBytesCase{"Utf16OddByteAlone", QByteArray("\xFF\xFE\xC3", 3)},
        SameBytesCase{"EucJpCutAtTheEnd", "\xA4\xA2\xA4\xA4,\xA4\xA6\r\n\xA4"}),
    CaseName());

// ---- random files in random styles ----

// A random file whose records are the rows it was made of, each row's byte range known.
struct RandomFile {
  QByteArray bytes;
  std::vector<qsizetype> rowStarts;  // one per row, then the end of the file
  TextEncoding encoding = TextEncoding::Cp932;
  bool lfOnly = false;
};

class FileMaker {
 public:
  explicit FileMaker(unsigned seed) : random_(seed) {}

  RandomFile make() {
    RandomFile file;
    const int kind = pick(3);
    file.encoding = kind == 0   ? TextEncoding::Cp932
                    : kind == 1 ? TextEncoding::Utf8
                                : TextEncoding::Utf8Bom;
    file.lfOnly = pick(3) == 0;
    if (file.encoding == TextEncoding::Utf8Bom) file.bytes += kUtf8Bom.toByteArray();
    const int rows = pick(12);
    for (int r = 0; r < rows; ++r) {
      file.rowStarts.push_back(file.bytes.size());
      file.bytes += row(file);
      const bool last = r == rows - 1;
      if (last && pick(2) == 0) continue;  // no final line end
      file.bytes += file.lfOnly ? "\n" : pick(3) == 0 ? "\r" : "\r\n";
    }
    file.rowStarts.push_back(file.bytes.size());
    return file;
  }

  int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random_); }

 private:
  // Text that needs no quotes and begins no quoted field.
  QByteArray plain(const RandomFile& file) {
    static const char* const kPieces[] = {"a", "b", "12", " ", "x\"y", "  lead", "\t"};
    QByteArray text;
    for (int i = pick(3); i > 0; --i) text += kPieces[pick(7)];
    if (!file.lfOnly && pick(8) == 0) text += "\n";  // an LF alone is text in a file with CRs
    text += character(file);
    return text;
  }

  QByteArray quoted(const RandomFile& file) {
    static const char* const kPieces[] = {"a", ",", "\"\"", " ", "z"};
    QByteArray text = pick(4) == 0 ? "  \"" : "\"";
    for (int i = pick(4); i > 0; --i) text += kPieces[pick(5)];
    if (pick(5) == 0) text += file.lfOnly ? "\n" : pick(2) ? "\r\n" : "\r";
    const QByteArray last = character(file);
    text += last;
    text += '"';
    // Not after a lone lead byte, which an edit of the row would join with the text's first
    // byte into one character (as any writer of CP932 would).
    if (last != "\x81" && pick(8) == 0) text += "tail";
    return text;
  }

  // A Japanese character, a code with a twin, or a byte that reads as an escape.
  QByteArray character(const RandomFile& file) {
    if (file.encoding == TextEncoding::Cp932) {
      static const char* const kCodes[] = {"", "\x93\xFA", "\xED\x40", "\x87\x90", "\x81", "\xB1"};
      return kCodes[pick(6)];
    }
    static const char* const kCodes[] = {"", "\xE6\x97\xA5", "\xFF", "\xE3\x81",
                                         "\xF0\x9F\x98\x80"};
    return kCodes[pick(5)];
  }

  QByteArray row(const RandomFile& file) {
    QByteArray bytes;
    const int fields = pick(6);
    const bool allQuoted = pick(4) == 0;
    for (int k = 0; k < fields; ++k) {
      if (k > 0) bytes += ',';
      if (allQuoted || pick(3) == 0)
        bytes += quoted(file);
      else if (pick(4) > 0)
        bytes += plain(file);
    }
    // A field beginning with a quote opens a quoted one: plain text never does.
    return bytes;
  }

  std::mt19937 random_;
};

QString RandomText(FileMaker& maker) {
  static const char16_t* const kTexts[] = {u"new",   u"",     u"a,b",         u"say \"x\"",
                                           u" lead", u"日本", u"line\nbreak", u"12"};
  return QString::fromUtf16(kTexts[maker.pick(8)]);
}

TEST(CsvAsReadPropertyTest, RandomFilesComeBackAndOneEditChangesOneRow) {
  for (const unsigned seed : test::Seeds(1, 400)) {
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    FileMaker maker(seed);
    const RandomFile file = maker.make();
    const int threads = seed % 2 ? 1 : 2;
    const qint64 chunk = seed % 3 ? qint64{1} << 20 : 5;
    Opened opened = Open(file.bytes, threads, chunk);
    ASSERT_TRUE(opened.result.ok());
    ASSERT_EQ(SaveAsRead(opened), file.bytes);

    const int rows = static_cast<int>(file.rowStarts.size()) - 1;
    if (rows == 0 || opened.result.lineCount != rows) continue;
    const int row = 1 + maker.pick(rows);
    const int col = 1 + maker.pick(opened.cells.styles().style(row).fieldCount + 2);
    QString text = RandomText(maker);
    if (file.lfOnly) text.replace(u'\r', u' ');
    if (col >= opened.cells.cols()) opened.cells.resize(opened.cells.rows(), col + 1);
    const QString before = opened.cells.text(row, col);
    opened.cells.setText(row, col, text);
    const QByteArray saved = SaveAsRead(opened);

    // Everything before and after the row is as it was.
    const qsizetype start = file.rowStarts[static_cast<std::size_t>(row - 1)];
    const qsizetype end = file.rowStarts[static_cast<std::size_t>(row)];
    EXPECT_TRUE(saved.startsWith(file.bytes.first(start)));
    EXPECT_TRUE(saved.endsWith(file.bytes.sliced(end)));
    if (before == text) {
      EXPECT_EQ(saved, file.bytes);
    }

    // And the file reads back as the edited cells, unless the edit changed which encoding
    // the file's bytes look like.
    const Opened again = Open(saved);
    ASSERT_TRUE(again.result.ok());
    if (again.result.encoding != opened.result.encoding) continue;
    ASSERT_EQ(again.result.lineCount, rows);
    for (int r = 1; r <= rows; ++r) {
      const int width = std::max(opened.cells.rowLength(r), again.cells.rowLength(r));
      for (int c = 1; c <= width; ++c)
        ASSERT_EQ(again.cells.text(r, c), opened.cells.text(r, c)) << r << "," << c;
    }
  }
}

// Any bytes at all, made of what shapes records and what decodes oddly, come back.
TEST(CsvAsReadPropertyTest, RandomBytesComeBack) {
  static const char* const kPieces[] = {
      "a",    ",",    "\"",   " ",    "\r",   "\n",   "\r\n",         "\x81", "\xED",
      "\x40", "\x87", "\x90", "\xE6", "\x97", "\xA5", "\xEF\xBB\xBF", "\xFF", "\t"};
  std::mt19937 random(test::Seed(27));
  for (int round = 0; round < 1000; ++round) {
    QByteArray bytes;
    const int length = std::uniform_int_distribution<int>(0, 40)(random);
    for (int i = 0; i < length; ++i)
      bytes += kPieces[std::uniform_int_distribution<int>(0, std::size(kPieces) - 1)(random)];
    const Opened opened = Open(bytes, round % 2 ? 1 : 2, round % 3 ? 1 << 20 : 2);
    ASSERT_TRUE(opened.result.ok());
    ASSERT_EQ(SaveAsRead(opened), bytes) << bytes.toHex().toStdString();
  }
}

// Files in UTF-16 (either order) or EUC-JP, cut by TAB, semicolon, "|" or comma: read in that
// encoding and with that delimiter, they come back byte for byte, and an edit changes its row
// alone. Rows with blanks before a quote or text after one are kept as their bytes.
TEST(CsvAsReadPropertyTest, OtherEncodingsAndDelimitersComeBack) {
  static const char16_t kDelimiters[] = {u'\t', u';', u'|', u','};
  static const TextEncoding kEncodings[] = {TextEncoding::Utf16Le, TextEncoding::Utf16Be,
                                            TextEncoding::EucJp};
  std::mt19937 random(test::Seed(29));
  auto pick = [&random](int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); };
  for (int round = 0; round < 300; ++round) {
    SCOPED_TRACE(testing::Message() << "round " << round);
    const TextEncoding encoding = kEncodings[pick(3)];
    const char16_t delimiter = kDelimiters[pick(4)];
    const QString sep(QChar{delimiter});
    auto encode = [encoding](const QString& text) {
      if (encoding == TextEncoding::EucJp) return EncodeEucJp(text);
      return EncodeUtf16(
          text, encoding == TextEncoding::Utf16Le ? ByteOrder::LittleEndian : ByteOrder::BigEndian);
    };
    const bool lfOnly = pick(3) == 0;
    QStringList pieces = {QString::fromUtf16(u"a"), QString::fromUtf16(u"12"),
                          QString::fromUtf16(u"日本"), QString::fromUtf16(u"ｶﾅ"),
                          QString::fromUtf16(u" ")};
    if (encoding != TextEncoding::EucJp)
      pieces << QString::fromUtf16(u"😀") << QString::fromUtf16(u"①");
    // Last: a quote inside a quoted field would end it early.
    pieces << QString::fromUtf16(u"x\"y");
    QByteArray bytes = encoding == TextEncoding::Utf16Le   ? kUtf16LeBom.toByteArray()
                       : encoding == TextEncoding::Utf16Be ? kUtf16BeBom.toByteArray()
                                                           : QByteArray();
    std::vector<qsizetype> rowStarts;
    const int rows = 1 + pick(8);
    for (int r = 0; r < rows; ++r) {
      rowStarts.push_back(bytes.size());
      QString row;
      const int fields = pick(5);
      for (int k = 0; k < fields; ++k) {
        if (k > 0) row += sep;
        if (pick(3) == 0) {
          row += pick(4) == 0 ? QString::fromUtf16(u"  \"") : QString::fromUtf16(u"\"");
          for (int i = pick(3); i > 0; --i)
            row += pieces[pick(static_cast<int>(pieces.size()) - 1)];  // not x"y
          if (pick(4) == 0) row += sep + QString::fromUtf16(u"\"\"");
          if (pick(5) == 0) row += lfOnly ? QString::fromUtf16(u"\n") : QString::fromUtf16(u"\r\n");
          row += u'"';
          if (pick(8) == 0) row += QString::fromUtf16(u"tail");
        } else {
          for (int i = pick(3); i > 0; --i) row += pieces[pick(static_cast<int>(pieces.size()))];
        }
      }
      bytes += encode(row);
      if (r == rows - 1 && pick(2) == 0) continue;
      bytes += encode(lfOnly         ? QString::fromUtf16(u"\n")
                      : pick(3) == 0 ? QString::fromUtf16(u"\r")
                                     : QString::fromUtf16(u"\r\n"));
    }
    rowStarts.push_back(bytes.size());

    QBuffer device(&bytes);
    device.open(QIODevice::ReadOnly);
    CsvReadOptions options;
    options.encoding = encoding;
    options.delimiter = delimiter;
    options.threads = round % 2 ? 1 : 2;
    options.chunkBytes = round % 3 ? qint64{1} << 20 : 7;
    options.batchBytes = 64;
    Opened opened;
    CsvStoreSink sink(opened.cells);
    opened.result = ReadCsvDevice(device, sink, options);
    ASSERT_TRUE(opened.result.ok());
    opened.style = sink.style(opened.result);
    ASSERT_EQ(SaveAsRead(opened), bytes) << bytes.toHex().toStdString();

    if (opened.result.lineCount != rows) continue;
    const int row = 1 + pick(rows);
    const int col = 1 + pick(opened.cells.styles().style(row).fieldCount + 1);
    if (col >= opened.cells.cols()) opened.cells.resize(opened.cells.rows(), col + 1);
    opened.cells.setText(row, col, QString::fromUtf16(u"新しい") + sep + QString::fromUtf16(u"値"));
    const QByteArray saved = SaveAsRead(opened);
    const qsizetype start = rowStarts[static_cast<std::size_t>(row - 1)];
    const qsizetype end = rowStarts[static_cast<std::size_t>(row)];
    EXPECT_TRUE(saved.startsWith(bytes.first(start)));
    EXPECT_TRUE(saved.endsWith(bytes.sliced(end)));
    // The edited row is written with the file's delimiter, the new text quoted for holding it.
    EXPECT_TRUE(saved.contains(
        encode(QString::fromUtf16(u"\"新しい") + sep + QString::fromUtf16(u"値\""))));
  }
}

// Written with another delimiter or encoding, every row is written anew: its line end and
// the fields it quoted stay, fields holding the new delimiter gain quotes, kept bytes are not
// used.
TEST(CsvAsReadTest, AnotherDelimiterOrEncodingWritesEveryRowAnew) {
  const Opened opened = Open("a,\"b;c\"\r  \"x\",y;z\r\n1|2");
  ASSERT_TRUE(opened.result.ok());
  EXPECT_EQ(Save(opened, opened.result.encoding, 1, u';'),
            QByteArray("a;\"b;c\"\r\"x\";\"y;z\"\r\n1|2"));
  const QByteArray utf16 = Save(opened, TextEncoding::Utf16Le, 1, u'|');
  EXPECT_EQ(utf16, kUtf16LeBom.toByteArray() +
                       EncodeUtf16(u"a|\"b;c\"\r\"x\"|y;z\r\n\"1|2\"", ByteOrder::LittleEndian));
}

// The odd last byte of a UTF-16 file is the file's, not the text's: it goes once the text no
// longer ends in it, or into another byte order.
TEST(CsvAsReadTest, AUtf16FilesOddLastByteStaysOnlyWhileTheTextEndsInIt) {
  Opened opened =
      Open(QByteArray("\xFF\xFE"
                      "a\0,\0\xC3",
                      7));
  ASSERT_TRUE(opened.result.ok());
  ASSERT_EQ(opened.cells.view(1, 2), QString(QChar(EscapeOfByte(0xC3))));
  EXPECT_EQ(Save(opened, TextEncoding::Utf16Be), QByteArray("\xFE\xFF\0a\0,\xDC\xC3", 8));
  opened.cells.setText(1, 1, u"b"_s);
  EXPECT_EQ(SaveAsRead(opened), QByteArray("\xFF\xFE"
                                           "b\0,\0\xC3",
                                           7));
  opened.cells.setText(1, 2, u"x"_s);
  EXPECT_EQ(SaveAsRead(opened), QByteArray("\xFF\xFE"
                                           "b\0,\0x\0",
                                           8));
}

// A character cut by the end of an EUC-JP file does not make the file CP932.
TEST(CsvAsReadTest, AnEucJpFileCutInsideItsLastCharacterStaysEucJp) {
  const QByteArray bytes = EncodeEucJp(u"氏名,よみ\r\n山田,やまだ\r\n") + QByteArray("\xA4");
  const Opened opened = Open(bytes);
  ASSERT_TRUE(opened.result.ok());
  EXPECT_EQ(opened.result.encoding, TextEncoding::EucJp);
  EXPECT_EQ(opened.cells.view(2, 2), u"やまだ"_s);
  EXPECT_EQ(opened.cells.view(3, 1), QString(QChar(EscapeOfByte(0xA4))));
  EXPECT_EQ(SaveAsRead(opened), bytes);
}

// ---- what changed rows and new rows look like ----

struct EditCase {
  std::string name;
  QByteArray file;
  int row, col;
  const char16_t* text;
  QByteArray saved;
};

class EditTest : public ::testing::TestWithParam<EditCase> {};

TEST_P(EditTest, TheRowIsWrittenInItsStyle) {
  const EditCase& c = GetParam();
  Opened opened = Open(c.file);
  ASSERT_TRUE(opened.result.ok());
  if (c.col >= opened.cells.cols() || c.row >= opened.cells.rows())
    opened.cells.resize(std::max(opened.cells.rows(), c.row + 2),
                        std::max(opened.cells.cols(), c.col + 2));
  opened.cells.setText(c.row, c.col, QString::fromUtf16(c.text));
  EXPECT_EQ(SaveAsRead(opened), c.saved);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, EditTest,
    ::testing::Values(
        EditCase{"KeepsQuotingAndLineEnd", "\"a\",b\n\"c\",d\n", 1, 2, u"B", "\"a\",B\n\"c\",d\n"},
        EditCase{"QuotesWhatNeedsIt", "a,b\nc,d\n", 2, 1, u"x,y", "a,b\n\"x,y\",d\n"},
        EditCase{"KeepsTrailingEmptyFields", "a,,,\r\nb\r\n", 1, 2, u"x", "a,x,,\r\nb\r\n"},
        EditCase{"LongerBeyondItsEnd", "a,b\r\nc\r\n", 2, 4, u"z", "a,b\r\nc,,,z\r\n"},
        EditCase{"LastLineWithoutLineEnd", "a\nb", 2, 1, u"c", "a\nc"},
        EditCase{"BlankLineFilled", "a,b\n\nc,d\n", 2, 1, u"x", "a,b\nx\nc,d\n"},
        EditCase{"NewRowInTheFilesStyle", "\"a\",\"b\"\n\"c\",\"d\"\n", 4, 1, u"x",
                 "\"a\",\"b\"\n\"c\",\"d\"\n\"\",\"\"\n\"x\",\"\"\n"},
        EditCase{"NewRowAfterALastLineWithoutEnd", "a,b\r\nc,d", 3, 2, u"x", "a,b\r\nc,d\r\n,x"},
        EditCase{"BlanksSkippedBeforeAQuoteAreDropped", "1, \"2\", 3\r\n", 1, 1, u"0",
                 "0,\"2\",3\r\n"}),
    CaseName());

TEST(CsvAsReadTest, RowsMoveWithTheirStylesAndNewRowsTakeTheFilesStyle) {
  Opened opened = Open("\"c\",3\r\n\"a\",1\r\"b\",2\r\n");
  ASSERT_TRUE(opened.result.ok());
  const std::vector<int> order = {1, 2, 0};
  opened.cells.permuteRows(1, order);
  EXPECT_EQ(SaveAsRead(opened), "\"a\",1\r\"b\",2\r\n\"c\",3\r\n");
  opened.cells.insertRow(2);
  opened.cells.setText(2, 2, QStringLiteral("9"));
  EXPECT_EQ(SaveAsRead(opened), "\"a\",1\r,9\r\n\"b\",2\r\n\"c\",3\r\n");
  opened.cells.removeRow(2);
  opened.cells.removeRow(1);
  EXPECT_EQ(SaveAsRead(opened), "\"b\",2\r\n\"c\",3\r\n");
}

TEST(CsvAsReadTest, ColumnsInsertedAndRemovedMoveTheQuotedFields) {
  Opened opened = Open("a,\"b\",c\r\nd\r\n");
  ASSERT_TRUE(opened.result.ok());
  opened.cells.insertCols(1, 1);
  EXPECT_EQ(SaveAsRead(opened), ",a,\"b\",c\r\n,d\r\n");
  opened.cells.removeCols(1, 2);
  EXPECT_EQ(SaveAsRead(opened), "\"b\",c\r\n\r\n");
}

TEST(CsvAsReadTest, AnotherEncodingRewritesEveryRowKeepingLineEndsAndQuotes) {
  // CP932 with a twin code and text after a closing quote, saved as UTF-8.
  Opened opened = Open("\"\x93\xFA\",\xED\x40\r\n\"a\"b,c\r");
  ASSERT_TRUE(opened.result.ok());
  EXPECT_EQ(Save(opened, TextEncoding::Utf8Bom),
            "\xEF\xBB\xBF\"\xE6\x97\xA5\",\xE7\xBA\x8A\r\n\"ab\",c\r");
}

}  // namespace
}  // namespace tavlo
