// The printers the print window offers and the one it prints on. Lengths are twips (1/1440
// inch), drawing is in the printer's device pixels (see DrawingSurface).
//
// Besides the installed printers there is always the entry kPdfPrinterName, which prints into
// a PDF file (setOutputFile) and behaves like a printer in every other way.
#pragma once

#include "printing/drawing_surface.h"

#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

namespace tavlo {

inline constexpr char16_t kPdfPrinterName[] = u"PDFファイルに出力";

// The paper entries, in the order of the print window's list.
enum class PaperSize { A5 = 0, A4 = 1, A3 = 2, JisB5 = 3, JisB4 = 4 };
enum class PageOrientation { Portrait = 0, Landscape = 1 };

struct PaperMetrics {
  int width = 0;  // the whole sheet of paper
  int height = 0;
  int scaleWidth = 0;  // the printable area, where drawing starts at its top-left corner
  int scaleHeight = 0;
};

class PrinterInterface : public DrawingSurface {
 public:
  // The installed printers in the system's order (the PDF entry is not among them).
  virtual QStringList printerNames() const = 0;
  // The printer in use; kPdfPrinterName when it is the PDF entry.
  virtual QString deviceName() const = 0;
  // Makes an installed printer (or the PDF entry) the one in use; false when there is no
  // such printer, and the one in use stays.
  virtual bool makeCurrent(const QString& name) = 0;

  // false when the printer refuses; it then keeps its previous value.
  virtual bool setPaperSize(PaperSize paper) = 0;
  virtual bool setOrientation(PageOrientation orientation) = 0;
  virtual PaperMetrics metrics() const = 0;
  virtual void setFont(const QString& family, double points) = 0;
  // Copies of the whole document, collated; a print queue is told, the PDF entry writes one.
  virtual void setCopyCount(int copies) = 0;
  // Where the PDF entry writes.
  virtual void setOutputFile(const QString& path) = 0;

  // A job: beginDoc, then startPage and endPage around each page, then endDoc. false when
  // the printer refuses. Nothing of a job reaches its file or queue before endDoc: the PDF
  // entry writes a temporary file beside the chosen one and renames it, a queue gets the job
  // whole at the end.
  virtual bool beginDoc(const QString& documentName) = 0;
  virtual bool startPage() = 0;
  virtual bool endPage() = 0;
  virtual bool endDoc() = 0;
  // Ends a job without printing what it holds: nothing reaches the queue, no PDF file is left,
  // and a file the PDF would have replaced stays as it was.
  virtual void abortDoc() = 0;
  // Handing a whole job to a print queue at endDoc may take a while; meanwhile the program's
  // events go on, and keepWaiting is asked now and then whether to go on waiting. false gives
  // the job up: nothing is printed and endDoc returns false.
  virtual void setHandOverCheck(std::function<bool()> /*keepWaiting*/) {}

  // The printer's own settings dialog, modal.
  virtual void showProperties(QWidget* parent) = 0;
};

}  // namespace tavlo
