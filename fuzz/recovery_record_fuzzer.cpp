// The recovery record reader on any bytes: it refuses or reads, never crashes or runs away, and
// a record it read comes back the same when written again and read once more.
#include "core/recovery_record.h"
#include "fuzz_support.h"

#include <QByteArray>
#include <QFile>
#include <QTemporaryFile>

#include <unistd.h>
#include <cstddef>
#include <cstdint>
#include <vector>

using namespace tavlo;
using namespace tavlo::fuzz;

namespace {

bool SameCells(const CellStore& a, const CellStore& b) {
  if (a.rows() != b.rows() || a.cols() != b.cols()) return false;
  for (int row = 1; row < a.rows(); ++row) {
    if (a.rowLength(row) != b.rowLength(row)) return false;
    for (int col = 1; col <= a.rowLength(row); ++col)
      if (a.view(row, col) != b.view(row, col)) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const QByteArrayView bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  const RecoveryReadResult first = ReadRecoveryRecord(bytes);
  if (!first.ok()) return 0;

  QTemporaryFile file;
  Check(file.open(), "a scratch file");
  std::vector<char> buffer(4096);
  const QByteArray header = RecoveryHeader(first.fields, first.cells.rows(), first.cells.cols());
  Check(WriteRecoveryRecord(file.handle(), header, first.cells, buffer) == 0,
        "writing a record back");
  file.flush();
  file.seek(0);
  const QByteArray written = file.readAll();
  const RecoveryReadResult second = ReadRecoveryRecord(written);
  Check(second.ok(), "a record written back reads again");
  Check(second.fields == first.fields, "fields come back");
  Check(SameCells(second.cells, first.cells), "cells come back");
  return 0;
}
