// How much a workbook may make the import read, inflate and keep, so that a hostile or broken
// file ends in a failure instead of exhausting memory or time.
#pragma once

#include "core/sheet_limits.h"

#include <QtGlobal>

#include <cstddef>

namespace tavlo {

// The sheet's capacity: rows and columns of data.
inline constexpr int kMaxImportRows = kMaxDataRows;
inline constexpr int kMaxImportCols = kMaxDataCols;
// Cells holding text, over the whole sheet. Each costs a few dozen bytes while it is held.
inline constexpr qint64 kMaxImportCells = qint64{16} * 1024 * 1024;
// UTF-16 units of text kept over the whole sheet (a text many cells show counts once).
inline constexpr qint64 kMaxImportTextUnits = qint64{512} * 1024 * 1024;
// Workbook files bigger than this are not read at all.
inline constexpr qint64 kMaxWorkbookFileBytes = qint64{1} << 30;
// Bytes inflated from a package, all parts together.
inline constexpr qint64 kMaxInflatedBytes = qint64{1} << 30;
// Past this many inflated bytes a part must keep within kMaxInflateRatio of its compressed
// size; real sheets compress well, but not by thousands.
inline constexpr qint64 kInflateRatioFreeBytes = qint64{16} * 1024 * 1024;
inline constexpr qint64 kMaxInflateRatio = 200;
// XML nesting: real workbook parts go a dozen levels deep.
inline constexpr int kMaxXmlDepth = 256;
// One tag or one run of text in an XML part, in bytes.
inline constexpr std::size_t kMaxXmlTokenBytes = std::size_t{64} * 1024 * 1024;
// Texts in one cell, in UTF-16 units (a spreadsheet cell holds at most 32,767 characters).
inline constexpr qsizetype kMaxCellTextUnits = 1024 * 1024;

}  // namespace tavlo
