/*
 * Checks how print settings become the settings file's bytes and come back from them.
 * WritePrintSettings makes CRLF-ended lines and ReadPrintSettings fills an existing PrintSettings
 * from bytes. LoadPrintSettings and SavePrintSettings do the same work at a path that
 * PrintSettingsPath builds. Most cases write, read and write again, to show that whatever the
 * reader accepts is written back in a form that reads to the same values. The cases cover the
 * fixed nineteen-line block, the three optional check lines after it, margins stored as numbers
 * and clamped on reading, printer-name encodings, malformed or oversized input, and things other
 * than a regular file at the settings path.
 */
#include "printcore/print_settings.h"

#include "core/text_codec.h"
#include "support/qt_printers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <functional>

namespace tavlo {
namespace {

// Puts CRLF after every line, the last one included, so Lines({"a"}) is "a\r\n". An empty list
// gives an empty array.
QByteArray Lines(std::initializer_list<const char*> lines) {
  QByteArray bytes;
  for (const char* line : lines) bytes += QByteArray(line) + "\r\n";
  return bytes;
}

TEST(PrintSettingsFile, DefaultsAreWrittenAsNineteenLinesAndTheThreeChecks) {
  PrintSettings settings;
  settings.printerName = QStringLiteral("Office");
  EXPECT_EQ(WritePrintSettings(settings),
            Lines({"Office", "",   "1", "0", "", "1", "", "", "",  "10", "10",
                   "10",     "10", "",  "",  "", "",  "", "", "0", "0",  "0"}));
}

TEST(PrintSettingsFile, PageNumbersAndFileNameFollowTheNineteenLines) {
  // The base block has paper 2, orientation 1, grid off and all margins 20, so any case that
  // disturbed those fields would fail the checks after the read.
  const QByteArray nineteen = Lines(
      {"P", "", "2", "1", "", "0", "", "", "", "20", "20", "20", "20", "", "", "", "", "", ""});
  struct Case {
    const char* name;
    QByteArray bytes;
    bool pageNumbers;
    bool fileName;
    // Defaults to false so that the earlier cases need not give it.
    bool titles = false;
  };
  const Case cases[] = {
      {"19 lines", nineteen, false, false},
      {"page numbers", nineteen + Lines({"1", "0"}), true, false},
      {"file name", nineteen + Lines({"0", "1"}), false, true},
      {"both", nineteen + Lines({"1", "1"}), true, true},
      {"line 20 only", nineteen + Lines({"1"}), true, false},
      {"not a check", nineteen + Lines({"2", "x", "2"}), false, false},
      {"no final line end", nineteen + "1\r\n1", true, true},
      {"titles", nineteen + Lines({"0", "0", "1"}), false, false, true},
      {"titles left off", nineteen + Lines({"1", "1", "0"}), true, true, false},
  };
  for (const Case& c : cases) {
    PrintSettings read;
    // The reader fills the fields of an object the caller already made, so anything the bytes
    // don't give keeps the value the object had.
    ReadPrintSettings(c.bytes, read);
    EXPECT_EQ(read.pageNumbers, c.pageNumbers) << c.name;
    EXPECT_EQ(read.fileName, c.fileName) << c.name;
    EXPECT_EQ(read.titles, c.titles) << c.name;
    // The lines before them read as ever.
    EXPECT_EQ(read.paperIndex, 2) << c.name;
    EXPECT_EQ(read.margins[3], QStringLiteral("20")) << c.name;
    // Written back, the file has the two lines whatever it had.
    PrintSettings again;
    // The write always emits all three check lines, so a file that had fewer comes back with 22
    // lines and the same values.
    ReadPrintSettings(WritePrintSettings(read), again);
    EXPECT_EQ(again.pageNumbers, c.pageNumbers) << c.name;
    EXPECT_EQ(again.fileName, c.fileName) << c.name;
    EXPECT_EQ(again.titles, c.titles) << c.name;
  }
  PrintSettings both;
  both.pageNumbers = both.fileName = true;
  // The nineteenth line is blank, then come page numbers, file name and titles in that order. This
  // gives "1", "1", "0" when only the first two are set.
  EXPECT_TRUE(WritePrintSettings(both).endsWith("\r\n\r\n1\r\n1\r\n0\r\n"));
}

// Margins are stored as the number at the start of the box text, not clamped. "5" stays 5, an
// empty box becomes 0, "3x" becomes 3 and 50 stays 50.
TEST(PrintSettingsFile, MarginsAreWrittenAsTheirNumbers) {
  PrintSettings settings;
  settings.gridLines = false;
  settings.paperIndex = 4;
  settings.orientationIndex = 1;
  settings.margins = {QStringLiteral("5"), QString(), QStringLiteral("3x"), QStringLiteral("50")};
  // Splitting on LF leaves '\r' on each line and one empty piece after the final line end, hence
  // 23 pieces for 22 lines.
  const QList<QByteArray> lines = WritePrintSettings(settings).split('\n');
  ASSERT_EQ(lines.size(), 23);
  EXPECT_EQ(lines[2], "4\r");
  EXPECT_EQ(lines[3], "1\r");
  EXPECT_EQ(lines[5], "0\r");
  EXPECT_EQ(lines[9], "5\r");
  EXPECT_EQ(lines[10], "0\r");
  EXPECT_EQ(lines[11], "3\r");
  EXPECT_EQ(lines[12], "50\r");
}

TEST(PrintSettingsFile, PrinterNamesKeepTheirCharacters) {
  PrintSettings settings;
  // CP932 holds this name: the file stays in CP932.
  settings.printerName = QStringLiteral("事務所のプリンタ");
  QByteArray bytes = WritePrintSettings(settings);
  // When every character of the name is in CP932, the file is plain CP932 with no byte order mark.
  EXPECT_TRUE(bytes.startsWith(EncodeCp932(settings.printerName) + "\r\n"));
  PrintSettings read;
  ReadPrintSettings(bytes, read);
  EXPECT_EQ(read.printerName, settings.printerName);
  // ¥ and an emoji would come back as other characters from CP932: UTF-8 with its mark.
  settings.printerName = QStringLiteral("Canon¥Office 🖨");
  bytes = WritePrintSettings(settings);
  // A name that CP932 can't hold makes the writer switch to UTF-8 and begin with the UTF-8 byte
  // order mark.
  EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBF"));
  ReadPrintSettings(bytes, read);
  EXPECT_EQ(read.printerName, settings.printerName);
  // Line breaks in a name would shift every line after it.
  settings.printerName = QStringLiteral("two\r\nlines");
  ReadPrintSettings(WritePrintSettings(settings), read);
  EXPECT_EQ(read.printerName, QStringLiteral("two  lines"));
  EXPECT_EQ(read.paperIndex, 1);
  // Bytes of a UTF-8 file that are no character come back as the same bytes, not as the CP932
  // characters they would be.
  ReadPrintSettings(QByteArrayView("\xEF\xBB\xBF"
                                   "Ca\xFF\xFD"
                                   "k\r\n"),
                    read);
  // Whatever string the reader makes of the bytes that are no UTF-8 character must survive a write
  // and a second read unchanged.
  const QString kept = read.printerName;
  ReadPrintSettings(WritePrintSettings(read), read);
  EXPECT_EQ(read.printerName, kept);
}

TEST(PrintSettingsFile, ReadingClampsMargins) {
  PrintSettings read;
  // Only thirteen lines are given here, with no check lines. The margins 5 and 0 rise to 10, 77
  // falls to 50, and 25 is kept.
  ReadPrintSettings(Lines({"P", "", "0", "1", "", "0", "", "", "", "5", "0", "77", "25"}), read);
  EXPECT_EQ(read.printerName, QStringLiteral("P"));
  EXPECT_EQ(read.paperIndex, 0);
  EXPECT_EQ(read.orientationIndex, 1);
  EXPECT_FALSE(read.gridLines);
  EXPECT_EQ(read.margins[0], QStringLiteral("10"));
  EXPECT_EQ(read.margins[1], QStringLiteral("10"));
  EXPECT_EQ(read.margins[2], QStringLiteral("50"));
  EXPECT_EQ(read.margins[3], QStringLiteral("25"));
}

// Each case starts from the defaults. A value that is missing, out of its list's range or
// unreadable leaves the default in place, while the lines that do parse still count.
TEST(PrintSettingsFile, MalformedFilesLoadWhatTheyCan) {
  const PrintSettings defaults;
  struct Case {
    const char* name;
    QByteArray bytes;
    int paper;
    int orientation;
    bool gridLines;
    const char* topMargin;
  };
  // In "rounded index" the values become paper 2 from 2.5, orientation 1 from 0.6 and grid off
  // from 0.4. "LF only" shows that bare LF line ends are accepted.
  const Case cases[] = {
      {"empty", QByteArray(), 1, 0, true, "10"},
      {"name only", "Office", 1, 0, true, "10"},
      {"fewer than 13 lines", Lines({"Office", "", "2", "1", "", "0", "", "", "", "20"}), 2, 1,
       false, "20"},
      {"indexes outside the lists", Lines({"P", "", "7", "-1", "", "2"}), 1, 0, true, "10"},
      {"huge numbers", Lines({"P", "", "1e400", "99999999999", "", "1e300", "", "", "", "1e400"}),
       1, 0, true, "10"},
      {"rounded index", Lines({"P", "", "2.5", "0.6", "", "0.4"}), 2, 1, false, "10"},
      {"LF only", "P\n\n3\n1\n\n1\n\n\n\n30\n", 3, 1, true, "30"},
  };
  for (const Case& c : cases) {
    // Copied so that each case starts from the same untouched defaults.
    PrintSettings read = defaults;
    ReadPrintSettings(c.bytes, read);
    EXPECT_EQ(read.paperIndex, c.paper) << c.name;
    EXPECT_EQ(read.orientationIndex, c.orientation) << c.name;
    EXPECT_EQ(read.gridLines, c.gridLines) << c.name;
    EXPECT_EQ(read.margins[0], QString::fromLatin1(c.topMargin)) << c.name;
  }
}

TEST(PrintSettingsFile, BinaryJunkGivesSettingsInsideTheLists) {
  // Fifty fixed byte patterns of 97 to 4850 bytes. Whatever they hold, the indexes must land
  // inside the paper and orientation lists.
  for (int seed = 1; seed <= 50; ++seed) {
    QByteArray junk(97 * seed, '\0');
    for (int i = 0; i < junk.size(); ++i)
      junk[i] = static_cast<char>((i * (2 * seed + 1) * 131 + seed) % 256);
    PrintSettings read;
    ReadPrintSettings(junk, read);
    EXPECT_GE(read.paperIndex, 0);
    EXPECT_LT(read.paperIndex, kPaperEntryCount);
    EXPECT_GE(read.orientationIndex, 0);
    EXPECT_LT(read.orientationIndex, kOrientationEntryCount);
    // What a junk file gives is written back as a proper file.
    PrintSettings again;
    // The writer must turn whatever the junk gave into a file that reads back to the same paper
    // and name.
    ReadPrintSettings(WritePrintSettings(read), again);
    EXPECT_EQ(again.paperIndex, read.paperIndex);
    EXPECT_EQ(again.printerName, read.printerName);
  }
}

TEST(PrintSettingsFile, OnlyTheStartOfAHugeFileIsRead) {
  // Three good lines followed by 10 MiB of 'x'. The name and paper index from the start still come
  // through.
  QByteArray bytes = Lines({"P", "", "3"});
  bytes += QByteArray(10 * 1024 * 1024, 'x');
  PrintSettings read;
  ReadPrintSettings(bytes, read);
  EXPECT_EQ(read.paperIndex, 3);
  EXPECT_EQ(read.printerName, QStringLiteral("P"));
}

TEST(PrintSettingsFile, LoadAndSave) {
  QTemporaryDir folder;
  const QString path = PrintSettingsPath(folder.path(), QStringLiteral("/usr/bin/tavlo-editor"));
  // The file name is "mvprt" followed by the program path's last component, placed inside the
  // given folder.
  EXPECT_EQ(path, folder.path() + QStringLiteral("/mvprttavlo-editor"));
  PrintSettings defaults;
  defaults.printerName = QStringLiteral("Default");
  // A missing file gives an empty optional, not the defaults passed in.
  EXPECT_FALSE(LoadPrintSettings(path, defaults).has_value());

  PrintSettings settings;
  settings.printerName = QStringLiteral("Laser");
  settings.paperIndex = 2;
  ASSERT_TRUE(SavePrintSettings(path, settings).ok());
  const std::optional<PrintSettings> loaded = LoadPrintSettings(path, defaults);
  ASSERT_TRUE(loaded.has_value());
  EXPECT_EQ(loaded->printerName, QStringLiteral("Laser"));
  EXPECT_EQ(loaded->paperIndex, 2);
}

// What may sit at the settings path instead of the file: a link to a file outside the data
// folder or to a device, a named pipe, a folder. Loading gives nothing at once (a pipe must not
// make it wait); saving replaces a link with the file and leaves its target alone, and refuses
// the others with their kind named.
TEST(PrintSettingsFile, ThingsAtTheSettingsPathAreNeverWrittenThrough) {
  QTemporaryDir folder, outside;
  // The victim lives in a second temporary folder. Its bytes are checked at the end to prove that
  // no save wrote through a link.
  const QString victim = outside.filePath(QStringLiteral("victim"));
  {
    QFile file(victim);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("precious");
  }
  struct Case {
    const char* name;
    std::function<bool(const QString&)> make;
    bool replaced;  // the save puts a regular file there
  };
  // The two links are replaced by a regular file. The pipe and the folder are refused.
  const Case cases[] = {
      {"link to a file outside", [&](const QString& p) { return QFile::link(victim, p); }, true},
      {"link to a device",
       [](const QString& p) { return QFile::link(QStringLiteral("/dev/null"), p); }, true},
      {"named pipe",
       [](const QString& p) { return ::mkfifo(QFile::encodeName(p).constData(), 0600) == 0; },
       false},
      {"folder", [](const QString& p) { return QDir().mkpath(p); }, false},
  };
  PrintSettings settings;
  settings.printerName = QStringLiteral("Laser");
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets its own path, mvprt1 to mvprt4, so that no case meets what an earlier one
    // left behind.
    const QString path = folder.filePath(QStringLiteral("mvprt%1").arg(++n));
    ASSERT_TRUE(c.make(path));
    EXPECT_FALSE(LoadPrintSettings(path, PrintSettings()).has_value());
    const OwnFileResult saved = SavePrintSettings(path, settings);
    // Prints the detail text when the outcome differs, which helps tell one refusal reason from
    // another.
    EXPECT_EQ(saved.ok(), c.replaced) << saved.detail().toStdString();
    if (c.replaced) {
      EXPECT_FALSE(QFileInfo(path).isSymLink());
      ASSERT_TRUE(LoadPrintSettings(path, PrintSettings()).has_value());
      EXPECT_EQ(LoadPrintSettings(path, PrintSettings())->printerName, QStringLiteral("Laser"));
    } else {
      // Both refusals report kWriteNotRegular, and the detail begins with the path and a
      // full-width colon.
      EXPECT_EQ(saved.failureCode, kWriteNotRegular);
      EXPECT_TRUE(saved.detail().startsWith(path + QStringLiteral("：")));
    }
  }
  QFile file(victim);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  // The link target still holds its original bytes after both link cases were saved over.
  EXPECT_EQ(file.readAll(), "precious");
}

}  // namespace
}  // namespace tavlo
