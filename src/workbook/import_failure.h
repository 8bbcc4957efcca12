// Thrown inside a reader when the workbook cannot be read; ReadWorkbook turns it into the
// result's stage and reason. Never leaves the readers.
#pragma once

#include "workbook/workbook_read_result.h"

#include <QString>

namespace tavlo {

struct ImportFailure {
  ImportStage stage;
  QString reason;  // empty when the stage text says enough
};

}  // namespace tavlo
