// The print window on a fake printer: opening and closing with the settings file, the
// controls' rules, the preview and the print job.
#include "printing/form_prt.h"

#include "app/main_window.h"
#include "core/text_codec.h"
#include "fake_printer.h"
#include "print_window_fixture.h"
#include "printing/preview_view.h"
#include "support/qt_printers.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>

#include <algorithm>

#include <gtest/gtest.h>
#include <sys/stat.h>

namespace tavlo::testing {
namespace {

// The combo box's name for the PDF choice as a QString, for comparing with item texts and device
// names.
const QString kPdfEntry = QString::fromUtf16(kPdfPrinterName);

// Each open() gives the fixture a new FakePrinter and repoints printer at it, so the counts
// checked after a second open() start from zero.
class FormPrtTest : public ::testing::Test {
 protected:
  PrintWindowFixture fixture;
  FakePrinter* printer = nullptr;

  std::unique_ptr<FormPrt> open(std::unique_ptr<FakePrinter> fake = nullptr) {
    // With no fake given, the default one has Office and Laser installed and Office current.
    if (!fake) fake = std::make_unique<FakePrinter>();
    printer = fake.get();
    return fixture.open(std::move(fake));
  }
};

// With no settings file, the window shows the defaults. The combo lists the installed printers and
// then the PDF entry, no message appears, and the printer's font size is taken from the grid.
TEST_F(FormPrtTest, FirstOpeningShowsTheDefaultsAndClosingWritesThem) {
  auto form = open();
  EXPECT_EQ(form->windowTitle(), QStringLiteral("印刷"));
  EXPECT_EQ(form->ComboPaperSize().currentText(), QStringLiteral("A4"));
  EXPECT_EQ(form->ComboOrientation().currentText(), QStringLiteral("縦長"));
  EXPECT_TRUE(form->CheckKOp().isChecked());
  for (int i = 0; i < 4; ++i) EXPECT_EQ(form->TextYohaku(i).text(), QStringLiteral("10"));
  EXPECT_EQ(form->TextPrt().text(), QStringLiteral("1"));
  ASSERT_EQ(form->ComboPrt().count(), 3);
  EXPECT_EQ(form->ComboPrt().itemText(0), QStringLiteral("Office"));
  EXPECT_EQ(form->ComboPrt().itemText(1), QStringLiteral("Laser"));
  EXPECT_EQ(form->ComboPrt().itemText(2), kPdfEntry);
  EXPECT_EQ(form->ComboPrt().currentText(), QStringLiteral("Office"));
  EXPECT_TRUE(fixture.app.prompter->messages.empty());
  EXPECT_EQ(form->LabelP().text(), QStringLiteral("1 / 1 ページ　　　"));
  EXPECT_EQ(printer->fontPoints, fixture.grid().FontSize());

  // Closing without printing still writes the file: 22 lines, the same as WritePrintSettings gives
  // for the defaults.
  form->reject();
  EXPECT_EQ(fixture.settingsLines(),
            (QList<QByteArray>{"Office", "",   "1", "0", "", "1", "", "", "",  "10", "10",
                               "10",     "10", "",  "",  "", "",  "", "", "0", "0",  "0"}));
}

// marginTwips uses the clamped value while the file keeps the typed number. An empty box is stored
// as 0 and 60 is stored as 60. The next opening clamps on reading, so 5 and 0 show as 10 and 60
// shows as 50.
TEST_F(FormPrtTest, MarginsLayOutClampedButAreStoredAsTyped) {
  auto form = open();
  form->TextYohaku(0).setText(QStringLiteral("5"));
  EXPECT_EQ(form->marginTwips(0), 597);
  form->TextYohaku(1).clear();
  EXPECT_EQ(form->marginTwips(1), 597);
  form->TextYohaku(2).setText(QStringLiteral("25"));
  EXPECT_EQ(form->marginTwips(2), 1494);
  form->TextYohaku(3).setText(QStringLiteral("60"));
  EXPECT_EQ(form->marginTwips(3), 2987);
  form->reject();
  const QList<QByteArray> lines = fixture.settingsLines();
  ASSERT_EQ(lines.size(), 22);
  EXPECT_EQ(lines.mid(9, 4), (QList<QByteArray>{"5", "0", "25", "60"}));

  auto again = open();
  EXPECT_EQ(again->TextYohaku(0).text(), QStringLiteral("10"));
  EXPECT_EQ(again->TextYohaku(1).text(), QStringLiteral("10"));
  EXPECT_EQ(again->TextYohaku(2).text(), QStringLiteral("25"));
  EXPECT_EQ(again->TextYohaku(3).text(), QStringLiteral("50"));
  again->reject();
}

TEST_F(FormPrtTest, TypingIsLimitedButTheProgramMayWriteMore) {
  auto form = open();
  QLineEdit& margin = form->TextYohaku(0);
  margin.setFocus();
  margin.selectAll();
  // Typing over the selection stops at two characters, yet setText and the spin buttons may put in
  // 999 and then 1000.
  QTest::keyClicks(&margin, QStringLiteral("345"));
  EXPECT_EQ(margin.text(), QStringLiteral("34"));
  form->TextPrt().setText(QStringLiteral("999"));
  form->CommandC(0).click();
  EXPECT_EQ(form->TextPrt().text(), QStringLiteral("1000"));
  form->TextPrt().setText(QStringLiteral("3"));
  // Down from 3 takes two and gives 1. Down again at 1 stays at 1.
  form->CommandC(1).click();
  EXPECT_EQ(form->TextPrt().text(), QStringLiteral("1"));
  form->CommandC(1).click();
  EXPECT_EQ(form->TextPrt().text(), QStringLiteral("1"));
  form->reject();
}

TEST_F(FormPrtTest, StoredSettingsAreRestoredAndThePrinterChosen) {
  // The stored name Laser is selected and made current on the printer. Paper index 2 is A3 and
  // orientation 1 is landscape, both applied to the printer. Grid lines are off, and the stored 50
  // gives 2987 twips.
  fixture.writeSettings("Laser\r\n\r\n2\r\n1\r\n\r\n0\r\n\r\n\r\n\r\n20\r\n30\r\n40\r\n50\r\n");
  auto form = open();
  EXPECT_EQ(form->ComboPrt().currentText(), QStringLiteral("Laser"));
  EXPECT_EQ(printer->deviceName(), QStringLiteral("Laser"));
  EXPECT_EQ(form->ComboPaperSize().currentText(), QStringLiteral("A3"));
  EXPECT_EQ(form->ComboOrientation().currentText(), QStringLiteral("横長"));
  EXPECT_EQ(printer->paper, PaperSize::A3);
  EXPECT_EQ(printer->orientation, PageOrientation::Landscape);
  EXPECT_FALSE(form->CheckKOp().isChecked());
  EXPECT_EQ(form->marginTwips(3), 2987);
  form->reject();
}

TEST_F(FormPrtTest, AStoredNameDifferingInCaseIsNotFound) {
  fixture.writeSettings("laser\r\n");
  auto form = open();
  EXPECT_EQ(form->ComboPrt().currentText(), QStringLiteral("Office"));
  EXPECT_EQ(printer->deviceName(), QStringLiteral("Office"));
  form->reject();
  EXPECT_EQ(fixture.settingsLines().value(0), "Office");
}

TEST_F(FormPrtTest, WithoutPrintersTheMessageIsShownAndThePdfEntryWorks) {
  auto form = open(std::make_unique<FakePrinter>(QStringList{}, kPdfEntry));
  ASSERT_EQ(fixture.app.prompter->messages.size(), 1u);
  const MessageRequest& message = fixture.app.prompter->messages[0];
  EXPECT_EQ(
      message.text,
      QStringLiteral("プリンタが接続されていないか、プリンタドライバがインストールされていません"));
  EXPECT_EQ(message.icon, PromptIcon::Critical);
  EXPECT_EQ(message.title, QStringLiteral("印刷"));
  EXPECT_EQ(form->ComboPrt().count(), 1);
  EXPECT_EQ(form->ComboPrt().currentText(), kPdfEntry);
  EXPECT_EQ(form->LabelP().text(), QStringLiteral("1 / 1 ページ　　　"));
  form->reject();
  EXPECT_EQ(fixture.settingsLines().value(0), EncodeCp932(kPdfEntry));
}

TEST_F(FormPrtTest, TheJobPrintsEveryPageDownThenAcrossAndCloses) {
  // Two row pages and two column pages on A4 less 240 twips each side and 10-unit margins.
  fixture.fillSheet(6, 4, 4000, 5000);
  fixture.grid().setTextMatrix(1, 1, QStringLiteral("-5"));
  DocumentFile book;
  book.path = QStringLiteral("/data/book.csv");
  fixture.app.window->state().adopt(Document::Opened(book, QStringLiteral("book.csv")));
  fixture.app.window->refreshCaption();
  auto form = open();
  // The page selector's maximum equals the page count.
  ASSERT_EQ(form->breaks().pageCount(), 4);
  EXPECT_EQ(form->VScroll1().maximum(), 4);
  form->TextPrt().setText(QStringLiteral("3"));
  form->CommandPrt(0).click();

  // The job takes its name from the main window title and the copy count from the box.
  EXPECT_EQ(printer->documentName, fixture.app.window->windowTitle());
  EXPECT_EQ(printer->copies, 3);
  EXPECT_EQ(printer->pagesStarted, 4);
  EXPECT_EQ(printer->documentsEnded, 1);
  const QString r = QStringLiteral("r%1c%2");
  // Within a page, cells are drawn row by row, left to right. The "-5" written into row 1, column
  // 1 comes first.
  EXPECT_EQ(printer->textsOnPage(1),
            (QStringList{QStringLiteral("-5"), r.arg(1).arg(2), r.arg(2).arg(1), r.arg(2).arg(2),
                         r.arg(3).arg(1), r.arg(3).arg(2)}));
  EXPECT_EQ(printer->textsOnPage(2).front(), r.arg(4).arg(1));
  EXPECT_EQ(printer->textsOnPage(3).front(), r.arg(1).arg(3));
  EXPECT_EQ(printer->textsOnPage(4).back(), r.arg(6).arg(4));
  // One outline per cell: 3 rows by 2 columns on the last page.
  EXPECT_EQ(printer->rectanglesOnPage(4), 6);
  // The page's first cell sits at the margins, its text 24 twips inside it, numbers right.
  const auto& outline = printer->drawn[0];
  const auto& text = printer->drawn[1];
  ASSERT_FALSE(outline.isText);
  EXPECT_EQ(outline.rect.left(), 249);  // 597 / 2.4 = 248.75
  EXPECT_EQ(outline.rect.top(), 249);
  EXPECT_EQ(outline.rect.right(), 1915);  // (597 + 4000) / 2.4 = 1915.4
  // The 24-twip inset is 10 pixels at 2.4 twips per pixel. The text rectangle's right() is QRect's
  // inclusive edge, hence the extra 1.
  EXPECT_EQ(text.rect.left(), 259);
  EXPECT_EQ(text.rect.top(), 259);
  EXPECT_EQ(text.rect.right(), 1915 - 10 - 1);
  // drawn[1] holds the "-5" text, which is numeric-looking, so it is right-aligned. drawn[2] is
  // the next cell's outline and drawn[3] its "r1c2" text, which is left-aligned.
  EXPECT_TRUE(text.alignRight);
  EXPECT_FALSE(printer->drawn[3].alignRight);
  // The preview followed the job; the window closed and saved its settings.
  EXPECT_EQ(form->VScroll1().value(), 4);
  EXPECT_EQ(form->LabelP().text(), QStringLiteral("4 / 4 ページ　　　"));
  EXPECT_FALSE(form->isVisible());
  EXPECT_EQ(form->result(), QDialog::Accepted);
  EXPECT_EQ(fixture.settingsLines().size(), 22);
}

TEST_F(FormPrtTest, ALongJobShowsItsProgressAndCanBeCancelled) {
  fixture.fillSheet(6, 4, 4000, 5000);
  auto form = open();
  // A zero delay makes the progress dialog appear at once, so the hook can find and cancel it.
  form->setProgressDelay(0);
  QString label;
  // The hook runs as page 3 starts. At that point the dialog's label reads "2 / 4".
  printer->onPage = [&](int page) {
    if (page != 3) return;
    auto* progress = form->findChild<QProgressDialog*>();
    ASSERT_NE(progress, nullptr);
    label = progress->labelText();
    progress->cancel();
  };
  form->CommandPrt(0).click();
  EXPECT_EQ(label, QStringLiteral("2 / 4 ページ"));
  // Cancelling aborts the document instead of ending it, and no fourth page starts.
  EXPECT_EQ(printer->pagesStarted, 3);
  EXPECT_EQ(printer->documentsAborted, 1);
  EXPECT_EQ(printer->documentsEnded, 0);
  EXPECT_FALSE(form->isVisible());
  // The queue got nothing, and the window says so.
  EXPECT_EQ(fixture.app.prompter->messageTexts(),
            QStringList{QStringLiteral("印刷を中止しました。Office には何も送られていません。")});
}

TEST_F(FormPrtTest, AnEmptySheetPrintsOneCellOutlineOrNothing) {
  auto form = open();
  // An empty sheet still prints one page, holding a single cell outline and no text.
  form->CommandPrt(0).click();
  EXPECT_EQ(printer->pagesStarted, 1);
  EXPECT_EQ(printer->rectanglesOnPage(1), 1);
  EXPECT_TRUE(printer->textsOnPage(1).isEmpty());

  // The second opening has a fresh fake. With grid lines off it starts a page but draws nothing.
  auto plain = open();
  plain->CheckKOp().setChecked(false);
  plain->CommandPrt(0).click();
  EXPECT_EQ(printer->pagesStarted, 1);
  EXPECT_TRUE(printer->drawn.empty());
}

TEST_F(FormPrtTest, ARefusedJobIsReportedAndTheWindowStays) {
  auto fake = std::make_unique<FakePrinter>();
  // The refusal comes from beginDoc, so a message names the printer, no page starts and the window
  // stays open.
  fake->refuseDocument = true;
  auto form = open(std::move(fake));
  form->CommandPrt(0).click();
  ASSERT_EQ(fixture.app.prompter->messages.size(), 1u);
  EXPECT_EQ(fixture.app.prompter->messages[0].text,
            QStringLiteral("Office で印刷を開始できませんでした"));
  EXPECT_TRUE(form->isVisible());
  EXPECT_EQ(printer->pagesStarted, 0);
  form->reject();
}

TEST_F(FormPrtTest, ThePdfEntryAsksForAFileWithTheOverwriteQuestion) {
  auto form = open();
  form->ComboPrt().setCurrentText(kPdfEntry);
  EXPECT_EQ(printer->deviceName(), kPdfEntry);
  ScriptedPrompter& prompter = *fixture.app.prompter;
  // Cancelled: back to the window.
  prompter.chosenFiles.push_back(std::nullopt);
  form->CommandPrt(0).click();
  ASSERT_EQ(prompter.fileDialogs.size(), 1u);
  EXPECT_EQ(prompter.fileDialogs[0].mode, FileDialogRequest::Mode::Save);
  // No document has been adopted in this test, so the suggested file name is 無題.pdf.
  EXPECT_TRUE(prompter.fileDialogs[0].startPath.endsWith(QStringLiteral("/無題.pdf")));
  EXPECT_TRUE(form->isVisible());
  // An existing file, not to be overwritten.
  const QString existing = fixture.app.window->state().dataFolder + QStringLiteral("/out.pdf");
  // Creates an empty file so that the chosen path already exists.
  QFile(existing).open(QIODevice::WriteOnly);
  prompter.chosenFiles.push_back(existing);
  // The No answer to the overwrite question stops the job before beginDoc.
  prompter.answers.push_back(PromptAnswer::No);
  form->CommandPrt(0).click();
  ASSERT_EQ(prompter.messages.size(), 1u);
  EXPECT_TRUE(
      prompter.messages[0].text.startsWith(existing + QStringLiteral(" は既に存在します。")));
  EXPECT_EQ(printer->documentsBegun, 0);
  // The name without its extension gets one.
  prompter.chosenFiles.push_back(fixture.app.window->state().dataFolder + QStringLiteral("/new"));
  form->CommandPrt(0).click();
  EXPECT_EQ(printer->outputFile,
            fixture.app.window->state().dataFolder + QStringLiteral("/new.pdf"));
  EXPECT_EQ(printer->documentsEnded, 1);
  // The finished job says where the file went.
  EXPECT_EQ(prompter.messages.back().text,
            QStringLiteral("PDFファイルを保存しました。\r\n") + printer->outputFile);
  EXPECT_EQ(prompter.messages.back().icon, PromptIcon::Information);
  EXPECT_EQ(fixture.settingsLines().value(0), EncodeCp932(kPdfEntry));
}

TEST_F(FormPrtTest, TheSelectorPicksThePreviewPageAndChangesReturnToPageOne) {
  fixture.fillSheet(6, 4, 4000, 5000);
  auto form = open();
  // The selector's value picks the page the label reports.
  form->VScroll1().setValue(3);
  EXPECT_EQ(form->LabelP().text(), QStringLiteral("3 / 4 ページ　　　"));
  // Landscape leaves 15164 twips across, room for 3 columns of 4000, and 10232 down, room for 2
  // rows of 5000. That gives 3 by 2 pages, 6 in all, and the selector returns to page 1.
  form->ComboOrientation().setCurrentIndex(1);
  EXPECT_EQ(form->VScroll1().value(), 1);
  EXPECT_EQ(form->LabelP().text().left(5), QStringLiteral("1 / 6"));
  form->VScroll1().setValue(2);
  // A margin change also sends the selector back to page 1.
  form->TextYohaku(2).setText(QStringLiteral("20"));
  EXPECT_EQ(form->VScroll1().value(), 1);
  // Hidden, the selector draws nothing.
  form->hide();
  // While hidden, moving the selector leaves the label unchanged.
  form->VScroll1().setValue(2);
  EXPECT_EQ(form->LabelP().text().left(5), QStringLiteral("1 / 6"));
  form->reject();
}

TEST_F(FormPrtTest, ThePreviewHasThePapersProportionsAtNineTenthsOfTheFrame) {
  fixture.fillSheet(3, 3, 1500, 400);
  auto form = open();
  // Wide and low, then as narrow as the options row lets it be and tall.
  const int narrowest = form->minimumWidth();
  // A frame wider than the A4 shape and then one taller, so that height is the binding side in
  // both.
  for (const QSize size : {QSize(std::max(narrowest, 700) + 200, 500), QSize(narrowest, 900)}) {
    form->resize(size);
    const QRect inner = form->PictureFrm().contentsRect();
    const QSize view = form->PictureView().size();
    // The view's height is nine tenths of the frame's inner height, its width keeps A4 portrait
    // proportions, and it is centred across the frame.
    EXPECT_NEAR(view.height(), inner.height() * 0.9, 1.0);
    EXPECT_NEAR(static_cast<double>(view.width()) / view.height(), 11906.0 / 16838.0, 0.01);
    EXPECT_EQ(form->PictureView().x(), inner.left() + (inner.width() - view.width()) / 2);
    // The resize layout.
    EXPECT_EQ(form->VScroll1().x() + form->VScroll1().width(), size.width());
    EXPECT_EQ(form->PictureOp().y() + form->PictureOp().height(), size.height());
    EXPECT_EQ(form->PictureOp().width(), size.width());
    EXPECT_EQ(form->PictureFrm().width(), size.width() - form->VScroll1().width());
    EXPECT_EQ(form->VScroll1().height(), form->PictureFrm().height() - 2);
    EXPECT_EQ(form->LabelP().geometry().right() + 1, form->PictureOp().contentsRect().width());
  }
  // The page picture holds the cells: dark pixels of text and grid lines on white.
  const QImage& page = form->Picture1().image();
  // The page picture has one pixel per 15 twips, plus one: 11906 / 15 = 793, so 794 pixels wide.
  EXPECT_EQ(page.width(), 11906 / 15 + 1);
  int dark = 0;
  for (int y = 0; y < page.height(); ++y)
    for (int x = 0; x < page.width(); ++x) dark += qGray(page.pixel(x, y)) < 128;
  // More than 200 dark pixels shows that text and grid lines were drawn onto the white page.
  EXPECT_GT(dark, 200);
  form->reject();
}

TEST_F(FormPrtTest, EscapeClosesWithoutPrintingAndTheHiddenButtonsWork) {
  auto form = open();
  // The second print button and Command2 are hidden, yet clicking Command2 still opens the
  // printer's properties.
  EXPECT_FALSE(form->CommandPrt(1).isVisible());
  EXPECT_FALSE(form->Command2().isVisible());
  EXPECT_TRUE(form->CommandPrt(0).isDefault());
  form->Command2().click();
  EXPECT_EQ(printer->propertiesShown, 1);
  // Escape closes the window without starting a document, and the settings file is written all the
  // same.
  QTest::keyClick(form.get(), Qt::Key_Escape);
  EXPECT_FALSE(form->isVisible());
  EXPECT_EQ(printer->documentsBegun, 0);
  EXPECT_EQ(fixture.settingsLines().size(), 22);
}

// A named pipe at the settings path: the window opens with the defaults without waiting for
// a writer, and closing says the settings could not be written, naming the pipe, which stays.
TEST_F(FormPrtTest, APipeAtTheSettingsPathNeitherBlocksNorIsWritten) {
  const QByteArray name = QFile::encodeName(fixture.settingsPath);
  // Creates a named pipe where the settings file would be, before the window opens.
  ASSERT_EQ(::mkfifo(name.constData(), 0600), 0);
  auto form = open();
  EXPECT_EQ(form->ComboPaperSize().currentText(), QStringLiteral("A4"));
  form->reject();
  const auto& messages = fixture.app.prompter->messages;
  ASSERT_EQ(messages.size(), 1u);
  // The save is refused as write error #8. The message names the path and says it is a named pipe,
  // not a regular file.
  EXPECT_EQ(messages[0].text,
            QStringLiteral("印刷設定を保存できません（書き込みエラー #8）\r\n") +
                fixture.settingsPath +
                QStringLiteral("：名前付きパイプがあり、通常のファイルではありません"));
  struct stat st;
  // lstat shows that the pipe is still there and was not replaced.
  ASSERT_EQ(::lstat(name.constData(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

TEST_F(FormPrtTest, EnterStartsTheJob) {
  auto form = open();
  form->activateWindow();
  form->TextPrt().setFocus();
  // Return in the copies box triggers the default print button, which runs the job to its end.
  QTest::keyClick(&form->TextPrt(), Qt::Key_Return);
  EXPECT_EQ(printer->documentsEnded, 1);
}

TEST_F(FormPrtTest, FrozenTitlesAndPageNumbersAreOnEveryPage) {
  // 30 rows of 1000 twips: with row 1 on every page, 14 rows fit below it on A4.
  fixture.fillSheet(30, 3, 2000, 1000);
  // Two fixed rows on the grid. The test's cells start at r1, which is the title row repeated once
  // the check is on.
  fixture.grid().setFixedRows(2);
  DocumentFile roster;
  roster.path = QStringLiteral("/data/名簿.csv");
  fixture.app.window->state().adopt(Document::Opened(roster, roster.path));
  auto form = open();
  EXPECT_TRUE(form->CheckTitle().isEnabled());
  form->CheckTitle().setChecked(true);
  EXPECT_FALSE(form->CheckPageNo().isChecked());
  form->CheckPageNo().setChecked(true);
  form->CheckFileName().setChecked(true);
  // 15164 twips down holds 15 rows of 1000. Row 1 on every page leaves room for 14 more, so page 1
  // has rows 1 to 15, page 2 rows 16 to 29 and page 3 row 30.
  ASSERT_EQ(form->breaks().pageCount(), 3);
  form->CommandPrt(0).click();
  const QString r = QStringLiteral("r%1c%2");
  for (int page = 1; page <= 3; ++page) {
    const QStringList texts = printer->textsOnPage(page);
    ASSERT_GE(texts.size(), 6) << page;
    EXPECT_EQ(texts.mid(0, 3), (QStringList{r.arg(1).arg(1), r.arg(1).arg(2), r.arg(1).arg(3)}))
        << page;
    // Row 1 once per page, never again as a row of the sheet.
    EXPECT_EQ(texts.count(r.arg(1).arg(1)), 1) << page;
    const auto marks = printer->marksOnPage(page);
    ASSERT_EQ(marks.size(), 2u) << page;
    // The first mark is the file name alone, without its folder. The second is the page number
    // over the page count.
    EXPECT_EQ(marks[0].text, QStringLiteral("名簿.csv"));
    EXPECT_EQ(marks[1].text, QStringLiteral("%1 / 3").arg(page));
    // In the bottom margin (597 twips above the printable area's end), centred between the
    // left and right margins.
    EXPECT_EQ(marks[1].rect.bottom() + 1, qRound((16838 - 480) / 2.4));
    EXPECT_EQ(marks[1].rect.top(), qRound((16838 - 480 - 597) / 2.4));
    EXPECT_EQ(marks[1].rect.left() + marks[1].rect.right() + 1,
              qRound(597 / 2.4) + qRound((11906 - 480 - 597) / 2.4));
    // The file name line starts at pixel 0, the top of the printable area.
    EXPECT_EQ(marks[0].rect.top(), 0);
  }
  // On page 2 the fourth text is r16c1, right after the three title cells.
  EXPECT_EQ(printer->textsOnPage(2)[3], r.arg(16).arg(1));
  EXPECT_EQ(printer->textsOnPage(3).back(), r.arg(30).arg(3));
  // The three checks are kept.
  const QList<QByteArray> lines = fixture.settingsLines();
  ASSERT_EQ(lines.size(), 22);
  EXPECT_EQ(lines.mid(19), (QList<QByteArray>{"1", "1", "1"}));
  auto again = open();
  EXPECT_TRUE(again->CheckPageNo().isChecked());
  EXPECT_TRUE(again->CheckFileName().isChecked());
  EXPECT_TRUE(again->CheckTitle().isChecked());
  again->reject();
}

TEST_F(FormPrtTest, TitlesNeedAFrozenRowOrColumnAndCanBeLeftOff) {
  fixture.fillSheet(30, 3, 2000, 1000);
  auto plain = open();
  // With no frozen row or column, the title check is disabled and titleRow is 0. 30 rows of 1000,
  // at 15 rows a page, make 2 pages.
  EXPECT_FALSE(plain->CheckTitle().isEnabled());
  EXPECT_EQ(plain->breaks().titleRow, 0);
  EXPECT_EQ(plain->breaks().pageCount(), 2);
  plain->reject();
  // A frozen row or column is printed once, where it stands, until the user asks for it on
  // every page; the choice is kept for the next opening.
  fixture.grid().setFixedCols(2);
  fixture.grid().setFixedRows(2);
  auto frozen = open();
  EXPECT_EQ(frozen->CheckTitle().text(), QStringLiteral("固定した行・列を各ページに印刷(&T)"));
  EXPECT_TRUE(frozen->CheckTitle().isEnabled());
  EXPECT_FALSE(frozen->CheckTitle().isChecked());
  // With the check off, titleCol and titleRow are 0, so the frozen cells print only once. Ticking
  // the check sets both to 1.
  EXPECT_EQ(frozen->breaks().titleCol, 0);
  EXPECT_EQ(frozen->breaks().titleRow, 0);
  frozen->CheckTitle().setChecked(true);
  EXPECT_EQ(frozen->breaks().titleCol, 1);
  EXPECT_EQ(frozen->breaks().titleRow, 1);
  frozen->reject();
  // The tick is read back from the file at the next opening, and so is the untick.
  auto ticked = open();
  EXPECT_TRUE(ticked->CheckTitle().isChecked());
  EXPECT_EQ(ticked->breaks().titleCol, 1);
  ticked->CheckTitle().setChecked(false);
  ticked->reject();
  auto unticked = open();
  EXPECT_FALSE(unticked->CheckTitle().isChecked());
  unticked->reject();
}

// The options row shows every check box whole, at the window's first size and at the
// smallest the user can make it, and the preview starts below the row.
TEST_F(FormPrtTest, OptionsShowTheirWholeText) {
  auto form = open();
  form->show();
  // Returns the text of the first check box that is smaller than its size hint or sticks out of
  // the row. It returns "the row" when the row passes the window's right edge, "the preview" when
  // the preview frame does not start below the row, and an empty string when all is well.
  auto whole = [&] {
    QApplication::processEvents();
    const QWidget& row = form->PictureOpt();
    for (const QCheckBox* box : row.findChildren<QCheckBox*>()) {
      if (box->width() < box->sizeHint().width() || box->height() < box->sizeHint().height() ||
          !QRect(QPoint(), row.size()).contains(box->geometry()))
        return box->text().toStdString();
    }
    if (row.geometry().right() >= form->width()) return std::string("the row");
    if (form->findChild<QFrame*>(QStringLiteral("PictureFrm"))->y() <= row.geometry().bottom())
      return std::string("the preview");
    return std::string();
  };
  EXPECT_EQ(whole(), std::string());
  // Shrinks to the minimum width the window allows, keeping the height.
  form->resize(form->minimumSize().width(), form->height());
  EXPECT_EQ(whole(), std::string());
  form->reject();
}

TEST_F(FormPrtTest, FitToWidthShrinksTheSheetOntoOneColumnOfPages) {
  // Twelve columns of 3000 twips: four pages across on A4, one when fitted.
  fixture.fillSheet(40, 12, 3000, 300);
  auto form = open();
  EXPECT_EQ(form->breaks().colPages(), 4);
  form->CheckFit().setChecked(true);
  EXPECT_EQ(form->breaks().colPages(), 1);
  const double scale = form->breaks().scale;
  // The fitted scale equals the expression given here, about 0.2814, so the whole width lands on
  // one column of pages and the 40 short rows on one page.
  EXPECT_NEAR(scale, (11906 - 480 - 2 * 597 - 100) / 36001.0, 1e-9);
  form->CheckPageNo().setChecked(true);
  form->CommandPrt(0).click();
  EXPECT_EQ(printer->pagesStarted, 1);
  const auto& cells = printer->drawn;
  ASSERT_FALSE(cells.empty());
  // The cells are drawn at the fitted scale.
  EXPECT_NEAR(cells.front().scale, scale, 1e-6);
  // The twelfth column ends inside the usable width.
  const auto last =
      std::find_if(cells.rbegin(), cells.rend(), [](const auto& d) { return !d.isText; });
  // In twips, the last outline's right edge stays within the left margin plus the fitted width.
  EXPECT_LE(last->rect.right() * 2.4, 597 + (11906 - 480 - 2 * 597 - 100));
  // The page number keeps its full size.
  EXPECT_EQ(printer->marksOnPage(1).at(0).scale, 1.0);
}

TEST_F(FormPrtTest, TheSelectionOnlyPrintsTheSelectedCells) {
  fixture.fillSheet(30, 6, 1000, 300);
  GridControl& grid = fixture.grid();
  // The cursor is at row 12, column 5 and the selection anchor at row 10, column 2. That selects 3
  // rows by 4 columns, giving 12 texts from r10c2 to r12c5 on one page.
  grid.setRow(12);
  grid.setCol(5);
  grid.setRowSel(10);
  grid.setColSel(2);
  auto form = open();
  form->CheckSelection().setChecked(true);
  form->CommandPrt(0).click();
  EXPECT_EQ(printer->pagesStarted, 1);
  const QString r = QStringLiteral("r%1c%2");
  EXPECT_EQ(printer->textsOnPage(1).front(), r.arg(10).arg(2));
  EXPECT_EQ(printer->textsOnPage(1).back(), r.arg(12).arg(5));
  EXPECT_EQ(printer->textsOnPage(1).size(), 12);
}

TEST_F(FormPrtTest, CopiesAreForQueuesOnly) {
  auto form = open();
  EXPECT_TRUE(form->TextPrt().isEnabled());
  form->TextPrt().setText(QStringLiteral("4"));
  // Choosing the PDF entry disables the copies box and both spin buttons.
  form->ComboPrt().setCurrentText(kPdfEntry);
  EXPECT_FALSE(form->TextPrt().isEnabled());
  EXPECT_FALSE(form->CommandC(0).isEnabled());
  EXPECT_FALSE(form->CommandC(1).isEnabled());
  fixture.app.prompter->chosenFiles.push_back(fixture.app.window->state().dataFolder +
                                              QStringLiteral("/one.pdf"));
  form->CommandPrt(0).click();
  // The 4 typed earlier is ignored for the PDF job, which sets a count of 1.
  EXPECT_EQ(printer->copies, 1);
  auto queue = open();
  EXPECT_FALSE(queue->TextPrt().isEnabled());
  queue->ComboPrt().setCurrentText(QStringLiteral("Laser"));
  EXPECT_TRUE(queue->TextPrt().isEnabled());
  EXPECT_TRUE(queue->CommandC(0).isEnabled());
  queue->reject();
}

TEST_F(FormPrtTest, ThePreviewShowsThePageNumberAsPrinted) {
  fixture.fillSheet(3, 3, 1500, 400);
  auto form = open();
  // Dark pixels in the bottom margin of the page picture.
  const auto footerInk = [&form] {
    const QImage& page = form->Picture1().image();
    const int top = qRound((16838 - 240 - 597) / 15.0);
    int dark = 0;
    for (int y = top; y < page.height(); ++y)
      for (int x = 0; x < page.width(); ++x) dark += qGray(page.pixel(x, y)) < 128;
    return dark;
  };
  EXPECT_EQ(footerInk(), 0);
  form->CheckPageNo().setChecked(true);
  // Ticking page numbers redraws the preview with the number in the bottom margin, as it is
  // printed.
  EXPECT_GT(footerInk(), 10);
  form->reject();
}

}  // namespace
}  // namespace tavlo::testing
