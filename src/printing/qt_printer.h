// The printer interface on Qt Print Support: the system's print queues (CUPS on Linux) through
// QPrinterInfo, and the PDF entry through QPrinter's own PDF output.
//
// The printer made current stays current for the rest of the run: the next QtPrinter starts
// on it while it is still installed, else on the system's default printer.
#pragma once

#include "printing/print_spool.h"
#include "printing/printer_interface.h"

#include <QFont>
#include <QPainter>
#include <QPrinter>

#include <functional>
#include <memory>

namespace tavlo {

class QtPrinter : public PrinterInterface {
 public:
  QtPrinter();
  ~QtPrinter() override;

  QStringList printerNames() const override;
  QString deviceName() const override;
  bool makeCurrent(const QString& name) override;

  bool setPaperSize(PaperSize paper) override;
  bool setOrientation(PageOrientation orientation) override;
  PaperMetrics metrics() const override;
  void setFont(const QString& family, double points) override;
  void setCopyCount(int copies) override;
  void setOutputFile(const QString& path) override;

  bool beginDoc(const QString& documentName) override;
  bool startPage() override;
  bool endPage() override;
  bool endDoc() override;
  void abortDoc() override;
  void setHandOverCheck(std::function<bool()> keepWaiting) override;
  void showProperties(QWidget* parent) override;

  double twipsPerPixelX() const override;
  double twipsPerPixelY() const override;
  void rectangle(int left, int top, int right, int bottom) override;
  void drawText(const QRect& pixels, const QString& text, bool alignRight) override;
  void setTextScale(double scale) override;
  void drawCentredText(const QRect& pixels, const QString& text) override;

  QPrinter& printer() { return *printer_; }

 private:
  // The printable area is the whole area the printer can reach.
  void useMinimumMargins();
  bool isPdfEntry() const;
  void useCellFont(bool cells);
  // Removes what the job wrote so far.
  void dropSpool();

  std::unique_ptr<QPrinter> printer_;
  QPainter painter_;
  QFont font_;
  QFont cellFont_;
  double textScale_ = 1.0;
  bool cellFontInUse_ = true;
  QString deviceName_;
  QString outputFile_;
  // The job's file until it is whole: beside outputFile_ for the PDF entry, in the temporary
  // folder for a queue. Not open when the PDF is written in place (no file could be made
  // beside it).
  SpoolFile spool_;
  std::function<bool()> keepWaiting_;
  int copies_ = 1;
  int pagesStarted_ = 0;
};

}  // namespace tavlo
