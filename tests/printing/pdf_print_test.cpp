// The print window on Qt's own PDF printer: the pages, paper and text that reach the file,
// measured with poppler's tools.
#include "app/main_window.h"
#include "app/sheet_model.h"
#include "print_window_fixture.h"
#include "printing/qt_printer.h"
#include "support/qt_printers.h"
#include "support/test_seed.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QProcess>
#include <QProgressDialog>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <map>
#include <random>

namespace tavlo::testing {
namespace {

QString RunTool(const QString& program, const QStringList& arguments) {
  QProcess process;
  process.start(program, arguments);
  process.waitForFinished(60'000);
  return QString::fromUtf8(process.readAllStandardOutput());
}

struct Word {
  double xMin = 0, yMin = 0, xMax = 0, yMax = 0;
};

// The first word of a pdftotext -bbox page list that equals text.
std::optional<Word> FindWord(const QString& bbox, const QString& text) {
  static const QRegularExpression pattern(QStringLiteral(
      R"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re"));
  for (auto match = pattern.globalMatch(bbox); match.hasNext();) {
    const auto m = match.next();
    if (m.captured(5) == text)
      return Word{m.captured(1).toDouble(), m.captured(2).toDouble(), m.captured(3).toDouble(),
                  m.captured(4).toDouble()};
  }
  return std::nullopt;
}

// The first page's size in points, from pdfinfo.
QSizeF PageSize(const QString& info) {
  static const QRegularExpression pattern(
      QStringLiteral(R"re(Page size:\s+([\d.]+) x ([\d.]+) pts)re"));
  const auto match = pattern.match(info);
  if (!match.hasMatch()) return {};
  return {match.captured(1).toDouble(), match.captured(2).toDouble()};
}

// Qt's PDF printer whose job is cancelled, as the user would in the progress dialog, when a
// given page starts.
class CancellingPrinter : public QtPrinter {
 public:
  explicit CancellingPrinter(int cancelAt) : cancelAt_(cancelAt) {}
  bool startPage() override {
    if (++pagesStarted == cancelAt_ && form) {
      if (auto* progress = form->findChild<QProgressDialog*>()) progress->cancel();
    }
    return QtPrinter::startPage();
  }
  FormPrt* form = nullptr;
  int pagesStarted = 0;

 private:
  int cancelAt_;
};

class PdfPrintTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (QStandardPaths::findExecutable(QStringLiteral("pdfinfo")).isEmpty() ||
        QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
      GTEST_SKIP() << "poppler-utils (pdfinfo, pdftotext) are not installed";
    InstallFontSubstitutions();
  }

  PrintWindowFixture fixture;
  QString pdfPath = fixture.app.window->state().dataFolder + QStringLiteral("/sheet.pdf");

  // Prints through the window onto the PDF entry with the given paper and orientation.
  void printToPdf(int paper, int orientation, const QString& margin) {
    auto form = fixture.open(std::make_unique<QtPrinter>());
    form->ComboPrt().setCurrentText(QString::fromUtf16(kPdfPrinterName));
    form->ComboPaperSize().setCurrentIndex(paper);
    form->ComboOrientation().setCurrentIndex(orientation);
    for (int i = 0; i < 4; ++i) form->TextYohaku(i).setText(margin);
    pageCount = form->breaks().pageCount();
    fixture.app.prompter->chosenFiles.push_back(pdfPath);
    form->CommandPrt(0).click();
    ASSERT_FALSE(form->isVisible());
  }
  int pageCount = 0;
};

TEST_F(PdfPrintTest, PagesPaperAndTextSizeReachTheFile) {
  GridControl& grid = fixture.grid();
  grid.setFontName(FontNameEntries()[0]);
  grid.setFontSize(11);
  fixture.fillSheet(120, 6, 2500, 300);
  grid.setColWidth(1, 3000);
  grid.setTextMatrix(1, 1, QStringLiteral("ＭＭＭＭ"));
  grid.setTextMatrix(2, 2, QStringLiteral("-1234"));
  // A3 landscape with 20-unit (1195-twip) margins.
  printToPdf(2, 1, QStringLiteral("20"));

  const QString info = RunTool(QStringLiteral("pdfinfo"), {pdfPath});
  const QSizeF a3Landscape = PageSize(info);
  EXPECT_NEAR(a3Landscape.width(), 1190.55, 1.0) << info.toStdString();
  EXPECT_NEAR(a3Landscape.height(), 841.89, 1.0);
  ASSERT_GT(pageCount, 1);
  EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+%1\\n").arg(pageCount))))
      << info.toStdString();

  const QString bbox =
      RunTool(QStringLiteral("pdftotext"),
              {QStringLiteral("-bbox"), QStringLiteral("-f"), QStringLiteral("1"),
               QStringLiteral("-l"), QStringLiteral("1"), pdfPath, QStringLiteral("-")});
  const std::optional<Word> wide = FindWord(bbox, QStringLiteral("ＭＭＭＭ"));
  ASSERT_TRUE(wide.has_value()) << bbox.toStdString();
  // Four full-width letters advance four ems: 44 points at 11 points.
  EXPECT_NEAR(wide->xMax - wide->xMin, 44.0, 0.5);
  // The text starts 24 twips inside the cell at the left margin: (1195 + 24) / 20 points.
  EXPECT_NEAR(wide->xMin, 60.95, 1.0);
  // Right-aligned within its cell, 24 twips before its right edge.
  const std::optional<Word> number = FindWord(bbox, QStringLiteral("-1234"));
  ASSERT_TRUE(number.has_value());
  EXPECT_NEAR(number->xMax, (1195 + 3000 + 2500 - 24) / 20.0, 1.0);

  const QString last = RunTool(QStringLiteral("pdftotext"),
                               {QStringLiteral("-layout"), QStringLiteral("-f"),
                                QString::number(pageCount), pdfPath, QStringLiteral("-")});
  EXPECT_TRUE(last.contains(QStringLiteral("r120c6"))) << last.toStdString();
}

TEST_F(PdfPrintTest, PortraitPaperSizes) {
  fixture.grid().setTextMatrix(1, 1, QStringLiteral("x"));
  // A5, A4, A3, JIS B5 and JIS B4 in points.
  const QSizeF papers[] = {
      {419.53, 595.28}, {595.28, 841.89}, {841.89, 1190.55}, {515.91, 728.5}, {728.5, 1031.81}};
  for (int index = 0; index < 5; ++index) {
    printToPdf(index, 0, QStringLiteral("10"));
    const QSizeF size = PageSize(RunTool(QStringLiteral("pdfinfo"), {pdfPath}));
    EXPECT_NEAR(size.width(), papers[index].width(), 1.0) << index;
    EXPECT_NEAR(size.height(), papers[index].height(), 1.0) << index;
    QFile::remove(pdfPath);
  }
}

TEST_F(PdfPrintTest, ACancelledJobLeavesNoFileAndKeepsTheOneItWouldReplace) {
  fixture.fillSheet(400, 3, 2000, 300);
  const QString folder = fixture.app.window->state().dataFolder;
  const QByteArray earlier = "an earlier PDF";
  {
    QFile old(pdfPath);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write(earlier);
  }
  auto form = fixture.open(std::make_unique<QtPrinter>());
  form->ComboPrt().setCurrentText(QString::fromUtf16(kPdfPrinterName));
  const int pages = form->breaks().pageCount();
  ASSERT_GE(pages, 8);
  form->reject();
  // The first page, the last, and one chosen at random in between.
  std::mt19937 random(test::FreshSeed());
  const int middle = std::uniform_int_distribution<int>(2, pages - 1)(random);
  for (const int cancelAt : {1, middle, pages}) {
    for (const bool replacing : {false, true}) {
      const QString target = replacing ? pdfPath : folder + QStringLiteral("/new.pdf");
      auto printer = std::make_unique<CancellingPrinter>(cancelAt);
      CancellingPrinter& cancelling = *printer;
      auto job = fixture.open(std::move(printer));
      cancelling.form = job.get();
      job->setProgressDelay(0);
      job->ComboPrt().setCurrentText(QString::fromUtf16(kPdfPrinterName));
      fixture.app.prompter->chosenFiles.push_back(target);
      if (replacing) fixture.app.prompter->answers.push_back(PromptAnswer::Yes);
      job->CommandPrt(0).click();
      SCOPED_TRACE(QStringLiteral("cancelled at page %1 of %2, %3")
                       .arg(cancelAt)
                       .arg(pages)
                       .arg(replacing ? QStringLiteral("replacing") : QStringLiteral("new"))
                       .toStdString());
      EXPECT_EQ(cancelling.pagesStarted, cancelAt);
      EXPECT_EQ(fixture.app.prompter->messages.back().text,
                QStringLiteral("印刷を中止しました。PDFファイルは保存されていません。"));
      EXPECT_FALSE(QFile::exists(folder + QStringLiteral("/new.pdf")));
      const QStringList partial =
          QDir(folder).entryList({QStringLiteral(".*.print-*")}, QDir::Files | QDir::Hidden);
      EXPECT_TRUE(partial.isEmpty()) << partial.join(u' ').toStdString();
      QFile kept(pdfPath);
      ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
      EXPECT_EQ(kept.readAll(), earlier);
    }
  }
}

TEST_F(PdfPrintTest, TitlesPageNumbersAndOnlyTheTextThatShows) {
  GridControl& grid = fixture.grid();
  fixture.fillSheet(300, 4, 2000, 300);
  grid.setTextMatrix(1, 1, QStringLiteral("品名"));
  grid.setTextMatrix(1, 2, QStringLiteral("数量"));
  // Far wider than their cells: only the start of either text shows, ended by a mark, and only
  // that is in the file's text; the end of a right-aligned text never stands for the whole.
  grid.setTextMatrix(
      5, 1, QStringLiteral("ShownStart") + QString(200, u'x') + QStringLiteral("HiddenEnd"));
  grid.setTextMatrix(6, 2,
                     QStringLiteral("(HiddenStart") + QString(200, u'9') + QStringLiteral("12345"));
  grid.setFixedRows(2);
  auto form = fixture.open(std::make_unique<QtPrinter>());
  form->ComboPrt().setCurrentText(QString::fromUtf16(kPdfPrinterName));
  form->CheckTitle().setChecked(true);
  form->CheckPageNo().setChecked(true);
  const int pages = form->breaks().pageCount();
  ASSERT_GE(pages, 3);
  fixture.app.prompter->chosenFiles.push_back(pdfPath);
  form->CommandPrt(0).click();
  ASSERT_FALSE(form->isVisible());
  const QString text = RunTool(QStringLiteral("pdftotext"),
                               {QStringLiteral("-layout"), pdfPath, QStringLiteral("-")});
  const QStringList pageTexts = text.split(u'\f');
  ASSERT_GE(pageTexts.size(), pages);
  for (int page = 1; page <= pages; ++page) {
    const QString& onPage = pageTexts[page - 1];
    EXPECT_TRUE(onPage.contains(QStringLiteral("品名"))) << page;
    EXPECT_TRUE(onPage.contains(QStringLiteral("%1 / %2").arg(page).arg(pages))) << page;
    EXPECT_EQ(onPage.count(QStringLiteral("r1c3")), 1) << page;
  }
  EXPECT_TRUE(text.contains(QStringLiteral("ShownStart")));
  EXPECT_FALSE(text.contains(QStringLiteral("HiddenEnd")));
  EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("\\(HiddenStart9*…"))));
  EXPECT_FALSE(text.contains(QStringLiteral("12345")));
}

TEST_F(PdfPrintTest, ValuesWiderThanTheirCellsAreShrunkOrMarkedNeverCutToAnotherValue) {
  GridControl& grid = fixture.grid();
  grid.setFontName(FontNameEntries()[0]);
  grid.setFontSize(11);
  const QStringList values = {QStringLiteral("1,234,567,890"), QStringLiteral("-12345678901"),
                              QStringLiteral("03-1234-5678"), QStringLiteral("0120-123-456")};
  // Column 1 a little too narrow, column 2 far too narrow, column 3 wide enough.
  const int widths[] = {1300, 500, 2500};
  for (int j = 1; j <= 3; ++j) grid.setColWidth(j, widths[j - 1]);
  for (int i = 1; i <= values.size(); ++i) {
    for (int j = 1; j <= 3; ++j) grid.setTextMatrix(i, j, values[i - 1]);
  }
  printToPdf(1, 0, QStringLiteral("10"));

  const QString bbox =
      RunTool(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdfPath, QStringLiteral("-")});
  static const QRegularExpression wordPattern(QStringLiteral(
      R"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re"));
  QStringList words;
  // Each whole value's leftmost box: the one in column 1.
  std::map<QString, Word> leftmost;
  for (auto match = wordPattern.globalMatch(bbox); match.hasNext();) {
    const auto m = match.next();
    words << m.captured(5);
    const Word box{m.captured(1).toDouble(), m.captured(2).toDouble(), m.captured(3).toDouble(),
                   m.captured(4).toDouble()};
    const auto found = leftmost.find(words.back());
    if (found == leftmost.end() || box.xMin < found->second.xMin) leftmost[words.back()] = box;
  }
  // Every word with a digit is a whole value, a row of number marks, or the start of a text
  // ended by the cut mark: never a part of a value without a mark.
  int marked = 0;
  for (const QString& word : words) {
    if (!word.contains(QRegularExpression(QStringLiteral("\\d")))) {
      if (word.count(u'#') == word.size()) ++marked;
      continue;
    }
    const bool whole = values.contains(word);
    const bool cutText =
        word.endsWith(u'…') && word.size() > 1 &&
        (values[2].startsWith(word.chopped(1)) || values[3].startsWith(word.chopped(1)));
    EXPECT_TRUE(whole || cutText) << word.toStdString();
  }
  // The two numbers in column 2, each once.
  EXPECT_EQ(marked, 2) << bbox.toStdString();
  for (const QString& value : values) {
    SCOPED_TRACE(value.toStdString());
    // Whole in columns 1 and 3; in column 1 smaller, within the cell's width less the insets.
    EXPECT_EQ(words.count(value), 2);
    ASSERT_EQ(leftmost.count(value), 1u);
    const Word& shrunk = leftmost[value];
    EXPECT_LE(shrunk.xMax - shrunk.xMin, (1300 - 48) / 20.0 + 0.1);
    EXPECT_GE(shrunk.xMin, (597 + 24) / 20.0 - 0.5);
    if (value.startsWith(u'0')) {
      const QRegularExpression cut(QStringLiteral("^%1\\S*…$").arg(value.left(2)));
      EXPECT_EQ(words.filter(cut).size(), 1);
    }
  }
}

}  // namespace
}  // namespace tavlo::testing
