// The recovery record reader on any bytes: it refuses or reads, never crashes or runs away, and
// a record it read comes back the same when written again and read once more.
#include "core/recovery_record.h"
#include "fuzz_support.h"

#include <QByteArray>
#include <QFile>
#include <QTemporaryFile>

#include <unistd.h>
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

using namespace tavlo;
using namespace tavlo::fuzz;

namespace {

// Empty cells at a row's end are not written again: the texts must match, not the lengths.
bool SameCells(const CellStore& a, const CellStore& b) {
  if (a.rows() != b.rows() || a.cols() != b.cols()) return false;
  for (int row = 1; row < a.rows(); ++row) {
    const int length = std::max(a.rowLength(row), b.rowLength(row));
    for (int col = 1; col <= length; ++col)
      if (a.view(row, col) != b.view(row, col)) return false;
  }
  return true;
}

// A record of an earlier version is written back as the current one.
RecoveryFields WithoutVersion(RecoveryFields fields) {
  fields.erase(QStringLiteral("version"));
  return fields;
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
  Check(WithoutVersion(second.fields) == WithoutVersion(first.fields), "fields come back");
  Check(SameCells(second.cells, first.cells), "cells come back");
  return 0;
}
