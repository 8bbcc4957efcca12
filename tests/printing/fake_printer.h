// A printer that records what it is asked to do, with paper measures and pixel size chosen by
// the test.
#pragma once

#include "printing/printer_interface.h"

#include <functional>
#include <vector>

namespace tavlo::testing {

class FakePrinter : public PrinterInterface {
 public:
  struct Drawn {
    int page = 0;  // 1 for the first page of a job, 0 outside a job
    QRect rect;    // device pixels; a rectangle's right and bottom are exclusive
    QString text;  // empty for a rectangle
    bool alignRight = false;
    bool isText = false;
    bool centred = false;  // a line of the page's own, at the font's full size
    double scale = 1.0;    // the cell texts' scale at the time
  };

  explicit FakePrinter(QStringList names = {QStringLiteral("Office"), QStringLiteral("Laser")},
                       QString current = QStringLiteral("Office"))
      : installed(std::move(names)), current_(std::move(current)) {}

  // Installed printers and how each call went.
  QStringList installed;
  double pixelTwips = 2.4;  // 600 dots per inch
  // How far the printable area keeps from each edge of the paper, in twips.
  int unprintableTwips = 240;
  bool refuseDocument = false;
  bool refusePaper = false;

  PaperSize paper = PaperSize::A4;
  PageOrientation orientation = PageOrientation::Portrait;
  QString fontFamily;
  double fontPoints = 0;
  int copies = 1;
  QString outputFile;
  QString documentName;
  int documentsBegun = 0;
  int documentsEnded = 0;
  int documentsAborted = 0;
  int pagesStarted = 0;
  int pagesEnded = 0;
  int propertiesShown = 0;
  std::vector<Drawn> drawn;

  QStringList printerNames() const override { return installed; }
  QString deviceName() const override { return current_; }
  bool makeCurrent(const QString& name) override {
    if (name != QString::fromUtf16(kPdfPrinterName) && !installed.contains(name)) return false;
    current_ = name;
    return true;
  }
  bool setPaperSize(PaperSize size) override {
    if (refusePaper) return false;
    paper = size;
    return true;
  }
  bool setOrientation(PageOrientation value) override {
    orientation = value;
    return true;
  }
  PaperMetrics metrics() const override {
    // Paper in twips, portrait: A5, A4, A3, JIS B5, JIS B4.
    static const int sizes[5][2] = {
        {8391, 11906}, {11906, 16838}, {16838, 23811}, {10319, 14571}, {14571, 20636}};
    const auto& size = sizes[static_cast<int>(paper)];
    PaperMetrics metrics;
    const bool landscape = orientation == PageOrientation::Landscape;
    metrics.width = landscape ? size[1] : size[0];
    metrics.height = landscape ? size[0] : size[1];
    metrics.scaleWidth = metrics.width - 2 * unprintableTwips;
    metrics.scaleHeight = metrics.height - 2 * unprintableTwips;
    return metrics;
  }
  void setFont(const QString& family, double points) override {
    fontFamily = family;
    fontPoints = points;
  }
  void setCopyCount(int count) override { copies = count; }
  void setOutputFile(const QString& path) override { outputFile = path; }

  bool beginDoc(const QString& name) override {
    if (refuseDocument) return false;
    documentName = name;
    ++documentsBegun;
    return true;
  }
  bool startPage() override {
    ++pagesStarted;
    if (onPage) onPage(pagesStarted);
    return true;
  }
  // Runs as each page of a job starts.
  std::function<void(int page)> onPage;
  bool endPage() override {
    ++pagesEnded;
    return true;
  }
  bool endDoc() override {
    ++documentsEnded;
    return true;
  }
  void abortDoc() override { ++documentsAborted; }
  void showProperties(QWidget*) override { ++propertiesShown; }

  double twipsPerPixelX() const override { return pixelTwips; }
  double twipsPerPixelY() const override { return pixelTwips; }
  void rectangle(int left, int top, int right, int bottom) override {
    drawn.push_back({pagesStarted,
                     QRect(QPoint(left, top), QPoint(right, bottom)),
                     {},
                     false,
                     false,
                     false,
                     textScale});
  }
  void drawText(const QRect& pixels, const QString& text, bool alignRight) override {
    drawn.push_back({pagesStarted, pixels, text, alignRight, true, false, textScale});
  }
  void setTextScale(double scale) override { textScale = scale; }
  void drawCentredText(const QRect& pixels, const QString& text) override {
    drawn.push_back({pagesStarted, pixels, text, false, true, true, 1.0});
  }
  double textScale = 1.0;

  // The cell texts drawn on one page, in drawing order.
  QStringList textsOnPage(int page) const {
    QStringList texts;
    for (const Drawn& d : drawn)
      if (d.isText && !d.centred && d.page == page) texts << d.text;
    return texts;
  }
  // The page's own lines (header, footer) drawn on one page.
  std::vector<Drawn> marksOnPage(int page) const {
    std::vector<Drawn> marks;
    for (const Drawn& d : drawn)
      if (d.centred && d.page == page) marks.push_back(d);
    return marks;
  }
  int rectanglesOnPage(int page) const {
    int count = 0;
    for (const Drawn& d : drawn) count += !d.isText && d.page == page;
    return count;
  }

 private:
  QString current_;
};

}  // namespace tavlo::testing
