// How big a sheet may grow. Indexes are 32-bit; these bounds keep every size computation of
// rows and columns well inside that range.
#pragma once

namespace tavlo {

// Lines and fields a CSV file may hold.
inline constexpr int kMaxDataRows = 1'048'576;
inline constexpr int kMaxDataCols = 16'384;

// Grid counts include the header row/column and the empty row/column kept after the data.
inline constexpr int kMaxGridRows = kMaxDataRows + 2;
inline constexpr int kMaxGridCols = kMaxDataCols + 2;

}  // namespace tavlo
