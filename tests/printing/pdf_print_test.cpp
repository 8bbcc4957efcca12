// The print window on Qt's own PDF printer: the pages, paper and text that reach the file,
// measured with poppler's tools.
#include "app/main_window.h"
#include "app/sheet_model.h"
#include "print_window_fixture.h"
#include "printing/qt_printer.h"
#include "support/qt_printers.h"

#include <QComboBox>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardPaths>

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace tavlo::testing
