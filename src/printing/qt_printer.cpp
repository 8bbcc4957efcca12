/*
 * Puts a QPrinter and one QPainter behind the printer interface. makeCurrent switches between
 * native output to an installed queue and PDF output, keeping paper and orientation, and refuses
 * while a job is open. beginDoc points the printer at a spool file and opens the painter. Pages
 * are drawn through the cell-painting helpers, and startPage calls newPage from the second page
 * on. endDoc renames the PDF spool over the chosen file, or hands the queue's spool to lp. On
 * failure or abort, dropSpool removes partial output. The painter's state marks a job as open, and
 * every drawing call checks it.
 */
#include "printing/qt_printer.h"

#include <QPageLayout>
#include <QPageSetupDialog>
#include <QPageSize>
#include <QPrinterInfo>

#include "printing/cell_painter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace tavlo {

namespace {

// The printer last made current in this run.
QString& LastCurrentPrinter() {
  // Lives for the whole run, so later QtPrinter objects start on the printer last chosen.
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
  // 20 twips per point, so 72 points give 1440 twips.
  return static_cast<int>(std::lround(points * 20));
}

}  // namespace

QtPrinter::QtPrinter() : printer_(std::make_unique<QPrinter>(QPrinter::HighResolution)) {
  const QStringList installed = printerNames();
  QString start = LastCurrentPrinter();
  // Falls back in turn: the last choice if it is still installed or is the PDF entry, then the
  // system default, then the first installed printer. With nothing installed, makeCurrent fails
  // and the PDF entry is used.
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
  // The output format or printer cannot change under an open painter.
  if (painter_.isActive()) return false;
  // The layout is read before the switch, so the old paper and orientation can be applied
  // afterwards.
  const QPageLayout layout = printer_->pageLayout();
  if (name == QString::fromUtf16(kPdfPrinterName)) {
    printer_->setOutputFormat(QPrinter::PdfFormat);
  } else {
    if (name.isEmpty() || !printerNames().contains(name)) return false;
    printer_->setOutputFormat(QPrinter::NativeFormat);
    printer_->setPrinterName(name);
    // QPrinter may not accept the name, so the result is checked and the previous device name
    // stays.
    if (printer_->printerName() != name) return false;
  }
  deviceName_ = name;
  LastCurrentPrinter() = name;
  // Paper and orientation carry over to the newly chosen printer where it has them.
  printer_->setPageSize(layout.pageSize());
  printer_->setPageOrientation(layout.orientation());
  // Margins are reset after each paper or orientation change, because the reachable area differs
  // between printers and papers.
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
  // full is the whole sheet and paint the area inside the margins; both are converted from points
  // to twips.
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
  setTextScale(textScale_);
}

void QtPrinter::setTextScale(double scale) {
  textScale_ = scale > 0 ? scale : 1.0;
  cellFont_ = ScaledFont(font_, textScale_);
  if (painter_.isActive()) painter_.setFont(cellFont_);
  cellFontInUse_ = true;
}

void QtPrinter::useCellFont(bool cells) {
  // Callers check that the painter is active before calling this.
  if (cells == cellFontInUse_) return;
  painter_.setFont(cells ? cellFont_ : font_);
  cellFontInUse_ = cells;
}

void QtPrinter::setCopyCount(int copies) {
  // The queue gets the count with the job (see endDoc); Qt's own copies would print each page
  // that often in the file it hands over.
  copies_ = std::max(copies, 1);
}

void QtPrinter::setOutputFile(const QString& path) {
  outputFile_ = path;
}

bool QtPrinter::isPdfEntry() const {
  return deviceName_ == QString::fromUtf16(kPdfPrinterName);
}

bool QtPrinter::beginDoc(const QString& documentName) {
  if (painter_.isActive()) return false;
  printer_->setDocName(documentName);
  // Checked after setting the name, before any spool file is made.
  if (!printer_->isValid()) return false;
  if (isPdfEntry()) {
    if (outputFile_.isEmpty()) return false;
    // A name without ".pdf" keeps the printer on its PDF output.
    printer_->setOutputFileName(spool_.create(outputFile_, 0666) ? spool_.path() : outputFile_);
  } else {
    // Written whole to a file first, so that a cancelled job never reaches the queue.
    if (!spool_.create(QueueSpoolTarget(), 0600)) return false;
    printer_->setOutputFileName(spool_.path());
  }
  // Reset before the painter opens, so startPage treats the first call as the page already open.
  pagesStarted_ = 0;
  if (!painter_.begin(printer_.get())) {
    // Removes the spool just created, since no job began.
    dropSpool();
    return false;
  }
  painter_.setFont(cellFont_);
  cellFontInUse_ = true;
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
  // Nothing to close per page; this only reports whether the job is still open.
  return painter_.isActive();
}

bool QtPrinter::endDoc() {
  if (!painter_.isActive()) return false;
  // Ending the painter finishes writing the file; if that fails, the partial file is dropped.
  if (!painter_.end()) {
    dropSpool();
    return false;
  }
  bool done = true;
  if (isPdfEntry()) {
    if (spool_.isOpen()) done = spool_.replace(outputFile_);
  } else {
    // Detaches the printer from the spool file before it is handed to lp.
    printer_->setOutputFileName(QString());
    QueueJob job;
    job.queue = deviceName_;
    job.file = spool_.path();
    job.title = printer_->docName();
    job.copies = copies_;
    // The page size's key is passed as lp's media name.
    job.media = printer_->pageLayout().pageSize().key();
    job.landscape = printer_->pageLayout().orientation() == QPageLayout::Landscape;
    done = SubmitToQueue(job, keepWaiting_) == QueueSubmit::Done;
  }
  if (!done) dropSpool();
  // A queue's spool has been handed over; a renamed PDF is no longer there.
  spool_.discard();
  return done;
}

void QtPrinter::abortDoc() {
  if (!painter_.isActive()) return;
  // The printer is told to abort before the painter ends, so ending does not complete the
  // document.
  printer_->abort();
  painter_.end();
  dropSpool();
}

void QtPrinter::setHandOverCheck(std::function<bool()> keepWaiting) {
  keepWaiting_ = std::move(keepWaiting);
}

void QtPrinter::dropSpool() {
  // For a queue, the printer stops pointing at the spool file that is about to be removed.
  if (!isPdfEntry()) printer_->setOutputFileName(QString());
  // Written in place, the PDF itself is the partial file.
  if (!spool_.isOpen() && isPdfEntry()) QFile::remove(outputFile_);
  spool_.discard();
}

void QtPrinter::showProperties(QWidget* parent) {
  QPageSetupDialog dialog(printer_.get(), parent);
  dialog.exec();
}

double QtPrinter::twipsPerPixelX() const {
  // With a resolution of 1200 dpi, each pixel is 1.2 twips; max guards against a reported
  // resolution of 0.
  return 1440.0 / std::max(1, printer_->resolution());
}
double QtPrinter::twipsPerPixelY() const {
  return twipsPerPixelX();
}

void QtPrinter::rectangle(int left, int top, int right, int bottom) {
  // Outside a job, drawing calls do nothing.
  if (painter_.isActive()) PaintOutline(painter_, left, top, right, bottom);
}

void QtPrinter::drawText(const QRect& pixels, const QString& text, bool alignRight) {
  if (!painter_.isActive()) return;
  useCellFont(true);
  PaintCellText(painter_, pixels, text, alignRight);
}

void QtPrinter::drawCentredText(const QRect& pixels, const QString& text) {
  if (!painter_.isActive()) return;
  useCellFont(false);
  PaintCentredText(painter_, pixels, text);
}

}  // namespace tavlo
