// The template file layout, its encodings and what damaged files give, without a window.
#include "templatefile/template_format.h"
#include "core/sheet_limits.h"
#include "core/text_codec.h"
#include "templatefile/template_store.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <functional>

#include "support/qt_printers.h"

namespace tavlo {
namespace {

// Every width is 1100 and every height 275. Frozen texts are made only for more than one frozen
// row or column, one for each column or row after the first: four columns give "列1" to "列3".
TemplateData sheetOf(int cols, int rows, int fixedCols, int fixedRows) {
  TemplateData data;
  data.name = QStringLiteral("見積書");
  data.version = QStringLiteral("0001");
  data.fontName = QStringLiteral("ＭＳ ゴシック");
  data.fontSize = QStringLiteral("11");
  data.cols = cols;
  data.rows = rows;
  data.fixedCols = fixedCols;
  data.fixedRows = fixedRows;
  data.colWidths.assign(static_cast<std::size_t>(cols), 1100);
  data.rowHeights.assign(static_cast<std::size_t>(rows), 275);
  if (fixedRows > 1)
    for (int c = 1; c < cols; ++c) data.fixedRowTexts << QStringLiteral("列%1").arg(c);
  if (fixedCols > 1)
    for (int r = 1; r < rows; ++r) data.fixedColTexts << QStringLiteral("行%1").arg(r);
  return data;
}

// The split leaves an empty string after the final CR LF; it is removed so that the list holds
// only the file's lines.
QStringList linesOf(const QByteArray& bytes) {
  EXPECT_TRUE(bytes.endsWith("\r\n"));
  QStringList lines = DecodeTemplateText(bytes).split(QStringLiteral("\r\n"));
  lines.removeLast();  // after the last CR LF
  return lines;
}

TEST(TemplateFormatTest, UnfrozenSheetWritesCountsAndSizesOnly) {
  const QByteArray bytes = EncodeTemplate(sheetOf(27, 57, 1, 1));
  const QStringList lines = linesOf(bytes);
  // Ten head lines (name, version, [Option], font, size, the four counts and [ColWidth]), 27
  // widths, the [RowHeight] title and 57 heights give 95 lines. That puts [RowHeight] at index 10
  // + 27 = 37.
  ASSERT_EQ(lines.size(), 10 + 27 + 1 + 57);
  EXPECT_EQ(lines.mid(0, 10),
            (QStringList{QStringLiteral("見積書"), QStringLiteral("0001"),
                         QStringLiteral("[Option]"), QStringLiteral("ＭＳ ゴシック"),
                         QStringLiteral("11"), QStringLiteral("27"), QStringLiteral("57"),
                         QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("[ColWidth]")}));
  EXPECT_EQ(lines[37], QStringLiteral("[RowHeight]"));
  // With one frozen row and one frozen column, no frozen-text section is written.
  EXPECT_FALSE(bytes.contains("[Fixed"));
  // CP932, every line ended by CR LF and no lone LF.
  EXPECT_FALSE(bytes.startsWith(kUtf8Bom));
  EXPECT_TRUE(bytes.startsWith(EncodeCp932(u"見積書\r\n")));
  // Equal counts mean every LF belongs to a CR LF.
  EXPECT_EQ(bytes.count("\r\n"), bytes.count('\n'));
}

TEST(TemplateFormatTest, FrozenRowAndColumnTextsFollowTheSizes) {
  const QStringList lines = linesOf(EncodeTemplate(sheetOf(4, 5, 2, 2)));
  // The 20 lines of head, 4 widths, title and 5 heights are followed by [FixedRowText] with 3
  // texts and [FixedColText] with 4 texts.
  ASSERT_EQ(lines.size(), 10 + 4 + 1 + 5 + 1 + 3 + 1 + 4);
  EXPECT_EQ(
      lines.mid(20),
      (QStringList{QStringLiteral("[FixedRowText]"), QStringLiteral("列1"), QStringLiteral("列2"),
                   QStringLiteral("列3"), QStringLiteral("[FixedColText]"), QStringLiteral("行1"),
                   QStringLiteral("行2"), QStringLiteral("行3"), QStringLiteral("行4")}));
}

TEST(TemplateFormatTest, RoundTripKeepsEveryValue) {
  TemplateData data = sheetOf(6, 4, 2, 2);
  // The widths include 0, a value far above the default and a single digit, to show that values
  // are kept as they are, not clamped.
  data.colWidths = {605, 0, 1100, 2500, 100000, 7};
  data.rowHeights = {275, 300, 0, 1234};
  data.fixedRowTexts[2] = QString();  // an empty text is a line of its own
  const TemplateData back = ParseTemplate(EncodeTemplate(data));
  EXPECT_EQ(back.name, data.name);
  EXPECT_EQ(back.version, data.version);
  EXPECT_EQ(back.fontName, data.fontName);
  EXPECT_EQ(back.fontSize, data.fontSize);
  EXPECT_EQ(back.cols, 6);
  EXPECT_EQ(back.rows, 4);
  EXPECT_EQ(back.fixedCols, 2);
  EXPECT_EQ(back.fixedRows, 2);
  EXPECT_EQ(back.colWidths, data.colWidths);
  EXPECT_EQ(back.rowHeights, data.rowHeights);
  EXPECT_EQ(back.fixedRowTexts, data.fixedRowTexts);
  EXPECT_EQ(back.fixedColTexts, data.fixedColTexts);
}

// Each name makes the whole file switch to UTF-8 with a BOM. The name and frozen texts read back
// unchanged, and ParseTemplateName finds the name in the same bytes.
TEST(TemplateFormatTest, TextsCp932CannotHoldAreWrittenAsUtf8WithBom) {
  for (const QString& name :
       {QStringLiteral("請求書😀"), QStringLiteral("한국어"), QStringLiteral("¥100")}) {
    TemplateData data = sheetOf(3, 3, 1, 2);
    data.name = name;
    data.fixedRowTexts = {QStringLiteral("Ärger"), QStringLiteral("ok")};
    const QByteArray bytes = EncodeTemplate(data);
    EXPECT_TRUE(bytes.startsWith(kUtf8Bom)) << name.toStdString();
    const TemplateData back = ParseTemplate(bytes);
    EXPECT_EQ(back.name, name);
    EXPECT_EQ(back.fixedRowTexts, data.fixedRowTexts);
    EXPECT_EQ(ParseTemplateName(bytes), name);
  }
  // A frozen text alone is enough.
  TemplateData data = sheetOf(3, 3, 2, 1);
  data.fixedColTexts[1] = QStringLiteral("中文：简体");
  // Only a frozen column text needs UTF-8 here, and it alone switches the encoding of the whole
  // file.
  EXPECT_TRUE(EncodeTemplate(data).startsWith(kUtf8Bom));
  EXPECT_EQ(ParseTemplate(EncodeTemplate(data)).fixedColTexts, data.fixedColTexts);
}

// Each CR LF, CR or LF becomes one space, so "e\r\n\r\nf" reads "e  f". Three row heights still
// read back, which shows the later sections stayed aligned.
TEST(TemplateFormatTest, LineBreaksInTextsBecomeSpacesSoTheFileStaysLineForLine) {
  TemplateData data = sheetOf(4, 3, 1, 2);
  data.name = QStringLiteral("two\r\nlines");
  data.fixedRowTexts = {QStringLiteral("a\nb"), QStringLiteral("c\rd"),
                        QStringLiteral("e\r\n\r\nf")};
  const TemplateData back = ParseTemplate(EncodeTemplate(data));
  EXPECT_EQ(back.name, QStringLiteral("two lines"));
  EXPECT_EQ(back.fixedRowTexts,
            (QStringList{QStringLiteral("a b"), QStringLiteral("c d"), QStringLiteral("e  f")}));
  EXPECT_EQ(back.rowHeights.size(), 3u);
}

// Major and minor are padded to two digits each and later parts are dropped: "2.5" gives "0205"
// and "12.34.5" gives "1234".
TEST(TemplateFormatTest, VersionIsMajorAndMinorInTwoDigitsEach) {
  EXPECT_EQ(TemplateVersionText(u"2.5"), QStringLiteral("0205"));
  EXPECT_EQ(TemplateVersionText(u"0.1.0"), QStringLiteral("0001"));
  EXPECT_EQ(TemplateVersionText(u"12.34.5"), QStringLiteral("1234"));
}

// Encodes in CP932 with CR LF after every line, the last included, as EncodeTemplate writes.
QByteArray crlf(const QStringList& lines) {
  return EncodeCp932(lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
}

// Damaged files give what they hold, never more than a sheet can take.
TEST(TemplateFormatTest, DamagedFilesGiveWhatTheyHold) {
  // The five lines before the counts: name, version, the [Option] title, font name and font size.
  const QStringList head{QStringLiteral("n"), QStringLiteral("0001"), QStringLiteral("[Option]"),
                         QStringLiteral("ＭＳ 明朝"), QStringLiteral("14")};
  {  // shorter than its counts: the widths it has, no heights
    // The counts are 5 columns, 9 rows, 1 frozen column and 2 frozen rows, but the file ends after
    // two widths. The frozen row count is kept even though no texts follow.
    const TemplateData data = ParseTemplate(
        crlf(head + QStringList{QStringLiteral("5"), QStringLiteral("9"), QStringLiteral("1"),
                                QStringLiteral("2"), QStringLiteral("[ColWidth]"),
                                QStringLiteral("100"), QStringLiteral("200")}));
    EXPECT_EQ(data.cols, 5);
    EXPECT_EQ(data.colWidths, (std::vector<int>{100, 200}));
    EXPECT_TRUE(data.rowHeights.empty());
    EXPECT_TRUE(data.fixedRowTexts.isEmpty());
    EXPECT_EQ(data.fixedRows, 2);
  }
  {  // negative, absurd and non-numeric counts; sizes out of range are left out (-1)
    const TemplateData data = ParseTemplate(
        crlf(head + QStringList{QStringLiteral("-3"), QStringLiteral("1E300"),
                                QStringLiteral("abc"), QStringLiteral("7"),
                                QStringLiteral("[ColWidth]"), QStringLiteral("[RowHeight]"),
                                QStringLiteral("-5"), QStringLiteral("1E9"), QStringLiteral("x"),
                                QStringLiteral("2.5"), QStringLiteral("&H10")}));
    // "-3" columns read 0, so the [ColWidth] section is empty and the heights follow at once.
    // "1E300" rows read beyond kMaxGridRows, "abc" frozen columns give 1 and "7" frozen rows give
    // 2.
    EXPECT_EQ(data.cols, 0);
    EXPECT_GT(data.rows, kMaxGridRows);
    EXPECT_EQ(data.fixedCols, 1);
    EXPECT_EQ(data.fixedRows, 2);
    // A line without a number reads 0, as every number of the program's files does.
    EXPECT_EQ(data.rowHeights, (std::vector<int>{-1, -1, 0, 2, 16}));
  }
  {  // counts beyond capacity keep at most what a sheet can hold, read by position
    // The 20000 widths exceed kMaxGridCols. The two heights after them are still found, so the
    // reader keeps its place past the widths it leaves out.
    QStringList lines =
        head + QStringList{QStringLiteral("20000"), QStringLiteral("2"), QStringLiteral("1"),
                           QStringLiteral("1"), QStringLiteral("[ColWidth]")};
    for (int i = 0; i < 20000; ++i) lines << QStringLiteral("300");
    lines << QStringLiteral("[RowHeight]") << QStringLiteral("11") << QStringLiteral("22");
    const TemplateData data = ParseTemplate(crlf(lines));
    EXPECT_EQ(data.colWidths.size(), static_cast<std::size_t>(kMaxGridCols));
    EXPECT_EQ(data.rowHeights, (std::vector<int>{11, 22}));
  }
  // Empty, binary and NUL-filled files give an empty template.
  for (const QByteArray& bytes :
       {QByteArray(), QByteArray(4096, '\0'), QByteArray("\xFF\xFE\x00\x01", 4)}) {
    const TemplateData data = ParseTemplate(bytes);
    EXPECT_EQ(data.cols, 0);
    EXPECT_EQ(data.rows, 0);
    EXPECT_TRUE(data.colWidths.empty());
  }
}

// LF-only lines and UTF-8 without a BOM are read as well as the written form.
TEST(TemplateFormatTest, Utf8WithoutBomAndLfOnlyLinesReadToo) {
  const QByteArray bytes = QStringLiteral(
                               "名前\n0001\n[Option]\nＭＳ 明朝\n9\n2\n2\n1\n1\n[ColWidth]\n1\n2\n"
                               "[RowHeight]\n3\n4\n")
                               .toUtf8();
  const TemplateData data = ParseTemplate(bytes);
  EXPECT_EQ(data.name, QStringLiteral("名前"));
  EXPECT_EQ(data.fontName, QStringLiteral("ＭＳ 明朝"));
  EXPECT_EQ(data.colWidths, (std::vector<int>{1, 2}));
  EXPECT_EQ(data.rowHeights, (std::vector<int>{3, 4}));
}

// Each test gets a fresh temporary folder, which QTemporaryDir removes when the test ends.
class TemplateStoreTest : public ::testing::Test {
 protected:
  QTemporaryDir dir;
  QString folder() const { return dir.path(); }
};

// Slot 0 is the default and each empty slot shows "-----". A folder at slot 5 still shows "-----",
// while an empty file at slot 6 shows an empty name yet counts as a file. Slot 0 never counts as
// having a file.
TEST_F(TemplateStoreTest, ListHasTenEntriesWhateverTheSlotsHold) {
  EXPECT_EQ(TemplateListEntries(folder()),
            (QStringList{QStringLiteral("00) デフォルト"), QStringLiteral("01) -----"),
                         QStringLiteral("02) -----"), QStringLiteral("03) -----"),
                         QStringLiteral("04) -----"), QStringLiteral("05) -----"),
                         QStringLiteral("06) -----"), QStringLiteral("07) -----"),
                         QStringLiteral("08) -----"), QStringLiteral("09) -----")}));
  ASSERT_TRUE(WriteTemplateFile(TemplateFilePath(folder(), 3), sheetOf(3, 3, 1, 1)).ok());
  TemplateData utf8 = sheetOf(3, 3, 1, 1);
  utf8.name = QStringLiteral("Ελληνικά");
  ASSERT_TRUE(WriteTemplateFile(TemplateFilePath(folder(), 9), utf8).ok());
  QDir(folder()).mkdir(QStringLiteral("stemp005"));  // a folder is no template
  QFile empty(TemplateFilePath(folder(), 6));
  ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
  empty.close();
  const QStringList entries = TemplateListEntries(folder());
  ASSERT_EQ(entries.size(), 10);
  EXPECT_EQ(entries[3], QStringLiteral("03) 見積書"));
  EXPECT_EQ(entries[5], QStringLiteral("05) -----"));
  EXPECT_EQ(entries[6], QStringLiteral("06) "));
  EXPECT_EQ(entries[9], QStringLiteral("09) Ελληνικά"));
  EXPECT_FALSE(SlotHasFile(folder(), 5));
  EXPECT_FALSE(SlotHasFile(folder(), 0));
  EXPECT_TRUE(SlotHasFile(folder(), 6));
}

TEST_F(TemplateStoreTest, FilesAreReplacedWholeAndPrivate) {
  const QString path = TemplateFilePath(folder(), 1);
  // A slot's path is the folder plus "stemp" and three digits.
  EXPECT_EQ(path, folder() + QStringLiteral("/stemp001"));
  // A 30 by 30 template is replaced by a 3 by 3 one, and the read gives 3 columns. Reading, not
  // just writing, shows the old file was replaced whole.
  ASSERT_TRUE(WriteTemplateFile(path, sheetOf(30, 30, 2, 2)).ok());
  ASSERT_TRUE(WriteTemplateFile(path, sheetOf(3, 3, 1, 1)).ok());
  EXPECT_TRUE(QFile::permissions(path) & QFile::ReadOwner);
  EXPECT_EQ(QFile::permissions(path) &
                (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther),
            QFileDevice::Permissions());
  const TemplateReadResult read = ReadTemplateFile(path);
  ASSERT_TRUE(read.data);
  EXPECT_EQ(read.data->cols, 3);
  // No temporary or hidden file is left beside the slot after the writes.
  EXPECT_EQ(QDir(folder()).entryList(QDir::Files | QDir::Hidden),
            QStringList{QStringLiteral("stemp001")});
}

TEST_F(TemplateStoreTest, FoldersAndHugeFilesInASlotAreRefused) {
  const QString slot = TemplateFilePath(folder(), 2);
  ASSERT_TRUE(QDir(folder()).mkdir(QStringLiteral("stemp002")));
  EXPECT_FALSE(ReadTemplateFile(slot).data);
  EXPECT_EQ(ReadTemplateName(slot), QString());
  ASSERT_TRUE(QDir(folder()).rmdir(QStringLiteral("stemp002")));

  // A sparse file of 1 GB: a template head, then zeros as far as the eye can see.
  QFile huge(slot);
  ASSERT_TRUE(huge.open(QIODevice::WriteOnly));
  huge.write(crlf({QStringLiteral("big"), QStringLiteral("0001"), QStringLiteral("[Option]"),
                   QString(), QString(), QStringLiteral("1000000000"), QStringLiteral("3"),
                   QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("[ColWidth]")}));
  // The file is extended to 2^30 bytes, mostly zeros, while its head still claims a billion
  // columns.
  ASSERT_TRUE(huge.resize(qint64(1) << 30));
  huge.close();
  // Reading the name alone needs only the head, so it works on the huge file.
  EXPECT_EQ(ReadTemplateName(slot), QStringLiteral("big"));
  // Half a template would lay half a sheet's shape: the file is refused, never read in part.
  const TemplateReadResult read = ReadTemplateFile(slot);
  EXPECT_FALSE(read.data);
  // The error must carry the message text checked here rather than be empty.
  EXPECT_TRUE(read.error.contains(QStringLiteral("大きすぎます"))) << read.error.toStdString();
}

TEST_F(TemplateStoreTest, StartupSettingIsTheSlotAndThreeEmptyLines) {
  // With no setting file, slot 0 is used.
  EXPECT_EQ(ReadStartupSetting(folder()), 0);
  ASSERT_TRUE(WriteStartupSetting(folder(), 7).ok());
  QFile file(StartupTemplateSettingPath(folder()));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  // The slot number is followed by three empty lines, each line ended by CR LF.
  EXPECT_EQ(file.readAll(), QByteArray("7\r\n\r\n\r\n\r\n"));
  EXPECT_EQ(ReadStartupSetting(folder()), 7);
}

// A link (to a file outside, to a device), a named pipe or a folder at a slot or at the
// start-up setting: read as nothing at once, never written through.
TEST_F(TemplateStoreTest, ThingsAtATemplatePathAreNeitherWaitedOnNorWrittenThrough) {
  // The victim sits outside the template folder with known content; the check at the end proves no
  // write went through a link.
  QTemporaryDir outside;
  const QString victim = outside.filePath(QStringLiteral("victim"));
  {
    QFile file(victim);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("precious");
  }
  const auto link = [&](const QString& p) { return QFile::link(victim, p); };
  // A link to /dev/zero; reading through it would never reach an end.
  const auto device = [](const QString& p) { return QFile::link(QStringLiteral("/dev/zero"), p); };
  // A named pipe with no writer; opening it for reading would block.
  const auto pipe = [](const QString& p) {
    return ::mkfifo(QFile::encodeName(p).constData(), 0600) == 0;
  };
  const auto folderAt = [](const QString& p) { return QDir().mkpath(p); };
  struct Case {
    const char* name;
    std::function<bool(const QString&)> make;
    bool replaced;
  };
  // replaced tells whether a write may succeed. A link is replaced by a file of its own, while a
  // pipe or folder stays and the write fails.
  const Case cases[] = {{"link outside", link, true},
                        {"link to a device", device, true},
                        {"named pipe", pipe, false},
                        {"folder", folderAt, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QString slot = TemplateFilePath(folder(), 4);
    const QString setting = StartupTemplateSettingPath(folder());
    // The slot and the setting path both get the same kind of object. Whatever the previous case
    // left there is removed first.
    for (const QString& path : {slot, setting}) {
      QFile::remove(path);
      QDir(path).removeRecursively();
      ASSERT_TRUE(c.make(path));
    }
    EXPECT_FALSE(SlotHasFile(folder(), 4));
    EXPECT_FALSE(ReadTemplateFile(slot).data);
    EXPECT_FALSE(ReadTemplateFile(slot).error.isEmpty());
    EXPECT_EQ(ReadTemplateName(slot), QString());
    EXPECT_EQ(ReadStartupSetting(folder()), 0);
    EXPECT_EQ(TemplateListEntries(folder())[4], QStringLiteral("04) -----"));

    // When the write succeeds, the slot is a file and the setting reads back 4; when it fails,
    // both stay as they were.
    EXPECT_EQ(WriteTemplateFile(slot, sheetOf(3, 3, 1, 1)).ok(), c.replaced);
    EXPECT_EQ(WriteStartupSetting(folder(), 4).ok(), c.replaced);
    EXPECT_EQ(SlotHasFile(folder(), 4), c.replaced);
    EXPECT_EQ(ReadStartupSetting(folder()), c.replaced ? 4 : 0);
  }
  QFile file(victim);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(file.readAll(), "precious");
}

// Only a template as the program writes it counts as whole; what the reader would still make
// something of (random bytes, counts of 10^12, a file cut short) does not.
TEST(WholeTemplateTest, TellsADamagedFileFromARealOne) {
  // Empty frozen texts are still part of a whole template.
  TemplateData frozen = sheetOf(4, 3, 2, 2);
  frozen.fixedRowTexts = QStringList{QStringLiteral("a"), QString(), QStringLiteral("c")};
  frozen.fixedColTexts = QStringList{QStringLiteral("x"), QString()};
  const QByteArray plain = EncodeTemplate(sheetOf(3, 3, 1, 1));
  QByteArray random(4096, '\0');
  // The formula gives the same bytes on every run, so the case repeats exactly.
  for (qsizetype i = 0; i < random.size(); ++i)
    random[i] = static_cast<char>((i * 7919 + 13) % 251);
  QByteArray huge = plain;
  // The first "3" and "3" after the font size are the column and row counts, so the file claims
  // 10^12 columns and 3 rows.
  huge.replace("\r\n3\r\n3\r\n", "\r\n1000000000000\r\n3\r\n");
  const struct {
    const char* name;
    QByteArray bytes;
    bool whole;
  } cases[] = {
      {"written", plain, true},
      {"frozen row and column", EncodeTemplate(frozen), true},
      {"no last line end", plain.chopped(2), true},
      {"random bytes", random, false},
      {"counts of 10^12", huge, false},
      {"cut short", plain.left(plain.size() - 6), false},
      // Titles are skipped unread, whatever their letter case or text.
      {"titles in another case",
       EncodeTemplate(frozen)
           .replace("[Option]", "[OPTION]")
           .replace("[ColWidth]", "[colwidth]")
           .replace("[FixedRowText]", "[fixedrowtext]"),
       true},
      {"another title", QByteArray(plain).replace("[Option]", "[Other]"), true},
      {"a title line missing", QByteArray(plain).replace("[Option]\r\n", ""), false},
      {"empty", QByteArray(), false},
  };
  // Dropping the final CR LF still counts as whole, but cutting off the last six bytes loses
  // heights and does not. A title line may hold any text, but removing one shifts every count and
  // breaks the file.
  for (const auto& c : cases) EXPECT_EQ(IsWholeTemplate(c.bytes), c.whole) << c.name;
}

}  // namespace
}  // namespace tavlo
