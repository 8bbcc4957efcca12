/*
 * Runs one printer document, calling drawPage for each page and afterPage after each one.
 */
#include "printing/print_job.h"

#include "printing/printer_interface.h"

namespace tavlo {

PrintJobResult RunPrintJob(PrinterInterface& printer, const QString& documentName, int pageCount,
                           const std::function<void(int)>& drawPage,
                           const std::function<bool(int)>& afterPage) {
  // A refused document is never ended or aborted.
  if (!printer.beginDoc(documentName)) return PrintJobResult::Refused;
  bool failed = false;
  for (int v = 1; v <= pageCount; ++v) {
    // A page the printer refuses does not stop the pages after it.
    failed |= !printer.startPage();
    drawPage(v);
    failed |= !printer.endPage();
    // Asked after endPage, so a cancelled job's last page is closed before abortDoc drops the job.
    if (afterPage && !afterPage(v)) {
      printer.abortDoc();
      return PrintJobResult::Cancelled;
    }
  }
  // With a pageCount of 0, the document is begun and ended with no pages.
  failed |= !printer.endDoc();
  return failed ? PrintJobResult::Failed : PrintJobResult::Done;
}

}  // namespace tavlo
