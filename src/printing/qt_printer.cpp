#include "printing/qt_printer.h"

#include <QPageLayout>
#include <QPageSetupDialog>
#include <QPageSize>
#include <QPrinterInfo>

#include "printing/cell_painter.h"

namespace tavlo {

namespace {

// The printer last made current in this run.
QString& LastCurrentPrinter() {
  static QString name;
  return name;
}

QPageSize::PageSizeId PageSizeOf(PaperSize paper) {
  switch (paper) {
    case PaperSize::A5:
      return QPageSize::A5;
    case PaperSize::A3:
      return QPageSize::A3;
    case PaperSize::JisB5:
      return QPageSize::JisB5;
    case PaperSize::JisB4:
      return QPageSize::JisB4;
    case PaperSize::A4:
      break;
  }
  return QPageSize::A4;
}

int PointsToTwips(double points) {
  return static_cast<int>(std::lround(points * 20));
}

}  // namespace

QtPrinter::QtPrinter() : printer_(std::make_unique<QPrinter>(QPrinter::HighResolution)) {
  const QStringList installed = printerNames();
  QString start = LastCurrentPrinter();
  if (start != QString::fromUtf16(kPdfPrinterName) && !installed.contains(start))
    start = QPrinterInfo::defaultPrinterName();
  if (!installed.contains(start) && !installed.isEmpty()) start = installed.front();
  if (!makeCurrent(start)) makeCurrent(QString::fromUtf16(kPdfPrinterName));
}

QtPrinter::~QtPrinter() {
  if (painter_.isActive()) abortDoc();
}

QStringList QtPrinter::printerNames() const {
  return QPrinterInfo::availablePrinterNames();
}

QString QtPrinter::deviceName() const {
  return deviceName_;
}

bool QtPrinter::makeCurrent(const QString& name) {
  if (painter_.isActive()) return false;
  const QPageLayout layout = printer_->pageLayout();
  if (name == QString::fromUtf16(kPdfPrinterName)) {
    printer_->setOutputFormat(QPrinter::PdfFormat);
  } else {
    if (name.isEmpty() || !printerNames().contains(name)) return false;
    printer_->setOutputFormat(QPrinter::NativeFormat);
    printer_->setPrinterName(name);
    if (printer_->printerName() != name) return false;
  }
  deviceName_ = name;
  LastCurrentPrinter() = name;
  // Paper and orientation carry over to the newly chosen printer where it has them.
  printer_->setPageSize(layout.pageSize());
  printer_->setPageOrientation(layout.orientation());
  useMinimumMargins();
  return true;
}

void QtPrinter::useMinimumMargins() {
  printer_->setPageMargins(printer_->pageLayout().minimumMargins(), printer_->pageLayout().units());
}

bool QtPrinter::setPaperSize(PaperSize paper) {
  const bool done = printer_->setPageSize(QPageSize(PageSizeOf(paper)));
  useMinimumMargins();
  return done;
}

bool QtPrinter::setOrientation(PageOrientation orientation) {
  const bool done = printer_->setPageOrientation(
      orientation == PageOrientation::Landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
  useMinimumMargins();
  return done;
}

PaperMetrics QtPrinter::metrics() const {
  const QPageLayout layout = printer_->pageLayout();
  const QRectF full = layout.fullRectPoints();
  const QRectF paint = layout.paintRectPoints();
  PaperMetrics metrics;
  metrics.width = PointsToTwips(full.width());
  metrics.height = PointsToTwips(full.height());
  metrics.scaleWidth = PointsToTwips(paint.width());
  metrics.scaleHeight = PointsToTwips(paint.height());
  return metrics;
}

void QtPrinter::setFont(const QString& family, double points) {
  font_ = QFont(family);
  if (points > 0) font_.setPointSizeF(points);
  if (painter_.isActive()) painter_.setFont(font_);
}

void QtPrinter::setCopyCount(int copies) {
  printer_->setCopyCount(copies);
}

void QtPrinter::setOutputFile(const QString& path) {
  printer_->setOutputFileName(path);
}

bool QtPrinter::beginDoc(const QString& documentName) {
  if (painter_.isActive()) return false;
  printer_->setDocName(documentName);
  if (!printer_->isValid()) return false;
  pagesStarted_ = 0;
  if (!painter_.begin(printer_.get())) return false;
  painter_.setFont(font_);
  return true;
}

bool QtPrinter::startPage() {
  if (!painter_.isActive()) return false;
  // The first page is open from the start of the document; QPrinter starts each later one.
  const bool done = pagesStarted_ == 0 || printer_->newPage();
  ++pagesStarted_;
  return done;
}

bool QtPrinter::endPage() {
  return painter_.isActive();
}

bool QtPrinter::endDoc() {
  if (!painter_.isActive()) return false;
  return painter_.end();
}

void QtPrinter::abortDoc() {
  if (!painter_.isActive()) return;
  printer_->abort();
  painter_.end();
}

void QtPrinter::showProperties(QWidget* parent) {
  QPageSetupDialog dialog(printer_.get(), parent);
  dialog.exec();
}

double QtPrinter::twipsPerPixelX() const {
  return 1440.0 / std::max(1, printer_->resolution());
}
double QtPrinter::twipsPerPixelY() const {
  return twipsPerPixelX();
}

void QtPrinter::rectangle(int left, int top, int right, int bottom) {
  if (painter_.isActive()) PaintOutline(painter_, left, top, right, bottom);
}

void QtPrinter::drawText(const QRect& pixels, const QString& text, bool alignRight) {
  if (painter_.isActive()) PaintCellText(painter_, pixels, text, alignRight);
}

}  // namespace tavlo
