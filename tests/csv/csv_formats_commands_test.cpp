// The open, reopen and save commands with the file's encoding and delimiter.
#include "app/main_window.h"
#include "csv/csv_commands.h"
#include "csv_window_test.h"
#include "grid/grid_control.h"
#include "support/window_fixture.h"

#include <QFile>
#include <QLabel>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace tavlo {
namespace {

using namespace Qt::StringLiterals;
using testing::WindowFixture;

using testing::CsvWindowTest;
using testing::readAll;
using testing::writeAll;

class CsvFormatCommandsTest : public CsvWindowTest {};

// UTF-16 LE with its mark.
QByteArray Utf16Le(QStringView text) {
  return QByteArray("\xff\xfe", 2) +
         QByteArray(reinterpret_cast<const char*>(text.utf16()), 2 * text.size());
}

// 「Unicode テキスト」 as a spreadsheet saves it: UTF-16 LE with its mark, TABs, CR LF.
const QByteArray kUnicodeText = Utf16Le(u"氏名\t部署\r\n山田\t\"営業\t一課\"\r\n");

TEST_F(CsvFormatCommandsTest, AUtf16TsvOpensRightShowsItsFormatAndSavesTheSameBytes) {
  writeAll(file("export.txt"), kUnicodeText);
  open(file("export.txt"));
  EXPECT_TRUE(f.prompter->messages.empty()) << "no question about NUL bytes";
  EXPECT_EQ(grid().TextMatrix(1, 2), u"部署"_s);
  EXPECT_EQ(grid().TextMatrix(2, 2), u"営業\t一課"_s);
  EXPECT_EQ(window().LabelFormat().text(), u"UTF-16 LE（BOM付き）｜タブ区切り｜CR+LF"_s);
  ASSERT_EQ(uwagakiSave(window()), Status::Done);
  EXPECT_EQ(readAll(file("export.txt")), kUnicodeText);
}

TEST_F(CsvFormatCommandsTest, ReopenAsksTheSaveQuestionFirstThenReadsInTheChosenEncoding) {
  // EUC-JP, detected; reopened as CP932 it is mojibake with escapes; reopened as EUC-JP again
  // it is right.
  const QByteArray euc("\xbb\xb3\xc5\xc4,\xa4\xe4\xa4\xde\xa4\xc0\r\n");  // 山田,やまだ
  writeAll(file("old.csv"), euc);
  open(file("old.csv"));
  ASSERT_EQ(window().state().encoding(), TextEncoding::EucJp);
  EXPECT_EQ(grid().TextMatrix(1, 2), u"やまだ"_s);

  grid().setTextMatrix(3, 3, u"edit");
  window().state().changed();
  f.prompter->answers = {PromptAnswer::Cancel};
  EXPECT_EQ(ReopenWithEncoding(window()), Status::GivenUp);
  EXPECT_TRUE(f.prompter->dropDowns.empty());
  EXPECT_EQ(grid().TextMatrix(3, 3), u"edit"_s);

  f.prompter->answers = {PromptAnswer::No};
  f.prompter->dropDownAnswers = {std::vector<int>{0}};  // シフトJIS
  f.prompter->answers.push_back(PromptAnswer::Ok);      // the note about unreadable bytes
  ASSERT_EQ(ReopenWithEncoding(window()), Status::Done);
  const DropDownRequest& asked = f.prompter->dropDowns.back();
  ASSERT_EQ(asked.lists.size(), 1u);
  EXPECT_EQ(asked.lists[0].items[static_cast<std::size_t>(asked.lists[0].current)], u"EUC-JP"_s);
  EXPECT_EQ(window().state().encoding(), TextEncoding::Cp932);
  EXPECT_NE(grid().TextMatrix(1, 2), u"やまだ"_s);
  EXPECT_TRUE(grid().TextMatrix(3, 3).isEmpty());
  EXPECT_EQ(window().windowTitle(), u"TavloEditor - "_s + file("old.csv"));
  EXPECT_TRUE(window().LabelFormat().text().startsWith(u"シフトJIS｜"_s));

  f.prompter->dropDownAnswers = {std::vector<int>{4}};  // EUC-JP
  ASSERT_EQ(ReopenWithEncoding(window()), Status::Done);
  EXPECT_EQ(grid().TextMatrix(1, 2), u"やまだ"_s);
  EXPECT_EQ(window().state().aFlag(), 0);
  ASSERT_EQ(uwagakiSave(window()), Status::Done);
  EXPECT_EQ(readAll(file("old.csv")), euc);
}

TEST_F(CsvFormatCommandsTest, SaveAsStartsFromTheFilesFormatAndWritesTheChosenOne) {
  writeAll(file("in.csv"), "a;b\r\n1,5;2\r\n");
  open(file("in.csv"));
  ASSERT_EQ(window().state().delimiter(), u';');

  // Taken as offered: the file's own encoding and delimiter.
  f.prompter->chosenFiles = {file("same.csv")};
  ASSERT_EQ(SaveAsDialog(window()), Status::Done);
  EXPECT_EQ(readAll(file("same.csv")), QByteArray("a;b\r\n1,5;2\r\n"));
  const DropDownRequest& asked = f.prompter->dropDowns.back();
  ASSERT_EQ(asked.lists.size(), 2u);
  EXPECT_EQ(asked.lists[0].items,
            (QStringList{u"UTF-8"_s, u"UTF-8（BOM付き）"_s, u"シフトJIS（CP932）"_s,
                         u"UTF-16 LE（BOM付き）"_s, u"EUC-JP"_s}));
  EXPECT_EQ(asked.lists[0].current, 2);
  EXPECT_EQ(asked.lists[1].items, (QStringList{u"カンマ"_s, u"タブ"_s, u"セミコロン"_s}));
  EXPECT_EQ(asked.lists[1].current, 2);

  // UTF-16 LE and TAB: the document takes them on.
  grid().setTextMatrix(1, 1, u"日本");
  f.prompter->chosenFiles = {file("out.txt")};
  f.prompter->dropDownAnswers = {std::vector<int>{3, 1}};
  ASSERT_EQ(SaveAsDialog(window()), Status::Done);
  EXPECT_EQ(readAll(file("out.txt")), Utf16Le(u"日本\tb\r\n1,5\t2\r\n"));
  EXPECT_EQ(window().state().encoding(), TextEncoding::Utf16Le);
  EXPECT_EQ(window().state().delimiter(), u'\t');
  EXPECT_EQ(window().LabelFormat().text(), u"UTF-16 LE（BOM付き）｜タブ区切り｜CR+LF"_s);

  // The lists are part of the file dialog: cancelling them cancels it, and nothing is written.
  f.prompter->chosenFiles = {file("never.csv")};
  f.prompter->dropDownAnswers = {std::nullopt};
  EXPECT_EQ(SaveAsDialog(window()), Status::Failed);
  EXPECT_FALSE(QFile::exists(file("never.csv")));
}

// A file read with LF line ends and quotes keeps both through Save As to another delimiter and
// encoding, and later saves write the same bytes again.
TEST_F(CsvFormatCommandsTest, SaveAsToAnotherFormatKeepsLineEndsAndQuotes) {
  writeAll(file("lf.csv"), "\"a\";b\n1;\"2\t3\"\n");
  open(file("lf.csv"));
  ASSERT_EQ(window().state().delimiter(), u';');
  EXPECT_EQ(window().LabelFormat().text(), u"シフトJIS｜セミコロン区切り｜LF"_s);
  f.prompter->chosenFiles = {file("tab.txt")};
  f.prompter->dropDownAnswers = {std::vector<int>{0, 1}};  // UTF-8, TAB
  ASSERT_EQ(SaveAsDialog(window()), Status::Done);
  const QByteArray written("\"a\"\tb\n1\t\"2\t3\"\n");
  EXPECT_EQ(readAll(file("tab.txt")), written);
  ASSERT_EQ(uwagakiSave(window()), Status::Done);
  EXPECT_EQ(readAll(file("tab.txt")), written);
  grid().setTextMatrix(2, 1, u"x;y"_s);
  ASSERT_EQ(uwagakiSave(window()), Status::Done);
  EXPECT_EQ(readAll(file("tab.txt")), QByteArray("\"a\"\tb\nx;y\t\"2\t3\"\n"));
}

TEST_F(CsvFormatCommandsTest, EucJpAsksAboutCharactersItCannotHold) {
  writeAll(file("e.csv"), "\xbb\xb3\xc5\xc4,\xa4\xe4\r\n");
  open(file("e.csv"));
  ASSERT_EQ(window().state().encoding(), TextEncoding::EucJp);
  grid().setTextMatrix(1, 2, u"①");
  f.prompter->answers = {PromptAnswer::No};
  ASSERT_EQ(uwagakiSave(window()), Status::Done);
  EXPECT_TRUE(f.prompter->messages.back().text.contains(u"（EUC-JP）では保存できない文字が 1 個"));
  EXPECT_EQ(readAll(file("e.csv")), QByteArray("\xbb\xb3\xc5\xc4,?\r\n"));
}

// − and 〜 are in both encodings under other Unicode forms: Save As between EUC-JP and Shift_JIS
// writes them in the target's form without asking, and only ① is asked about on the way back.
TEST_F(CsvFormatCommandsTest, SaveAsBetweenEucJpAndShiftJisKeepsTheCharactersBothHold) {
  writeAll(file("e.csv"), "\xbb\xb3\xc5\xc4,\xa4\xe4\xa1\xdd\xa1\xc1\r\n");
  open(file("e.csv"));
  ASSERT_EQ(window().state().encoding(), TextEncoding::EucJp);
  const std::size_t asked = f.prompter->messages.size();
  f.prompter->chosenFiles = {file("s.csv")};
  f.prompter->dropDownAnswers = {std::vector<int>{2, 0}};
  ASSERT_EQ(SaveAsDialog(window()), Status::Done);
  EXPECT_EQ(f.prompter->messages.size(), asked);
  EXPECT_EQ(readAll(file("s.csv")), QByteArray("\x8e\x52\x93\x63,\x82\xe2\x81\x7c\x81\x60\r\n"));

  grid().setTextMatrix(1, 1, u"－①");
  f.prompter->chosenFiles = {file("back.csv")};
  f.prompter->dropDownAnswers = {std::vector<int>{4, 0}};
  f.prompter->answers = {PromptAnswer::No};
  ASSERT_EQ(SaveAsDialog(window()), Status::Done);
  EXPECT_TRUE(f.prompter->messages.back().text.contains(u"（EUC-JP）では保存できない文字が 1 個"));
  EXPECT_EQ(readAll(file("back.csv")), QByteArray("\xa1\xdd?,\xa4\xe4\xa1\xdd\xa1\xc1\r\n"));
}

}  // namespace
}  // namespace tavlo
