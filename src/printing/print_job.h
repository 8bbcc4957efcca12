// The print job: every page in page-number order between the start and the end of one
// document.
#pragma once

#include <QString>

#include <functional>

namespace tavlo {

class PrinterInterface;

enum class PrintJobResult {
  Done,
  Refused,    // the printer would not start the document; nothing was printed
  Cancelled,  // stopped on request; the printer was told to drop the job
  Failed,     // a page or the end of the document failed
};

// drawPage(v) draws page v on the printer between its start and end; afterPage(v) returns
// false to stop the job after page v.
PrintJobResult RunPrintJob(PrinterInterface& printer, const QString& documentName, int pageCount,
                           const std::function<void(int)>& drawPage,
                           const std::function<bool(int)>& afterPage = {});

}  // namespace tavlo
