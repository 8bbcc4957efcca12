// Sort keys of cell texts: the numeric key reader and the collation keys take any text (lone
// surrogates, huge digit runs, currency signs and commas anywhere), and the four sort orders
// of any column give every row exactly once, blanks last.
//
// Input: UTF-8 text; each line is one key cell of a one-column sheet.
#include "core/cell_store.h"
#include "fuzz_support.h"
#include "search/numeric_key.h"
#include "search/sort_order.h"

#include <QString>
#include <QStringList>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <numeric>
#include <string>
#include <vector>

using namespace tavlo;
using namespace tavlo::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 1 << 16) return 0;
  const QString text =
      QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  const QStringList keys = text.split(u'\n');
  CellStore cells;
  cells.resize(static_cast<int>(keys.size()) + 1, 3);
  std::u16string scratch;
  for (int i = 0; i < keys.size(); ++i) {
    cells.setText(i + 1, 1, keys[i]);
    (void)NumericSortKey(keys[i], scratch);
  }
  for (int code = kSortCodeNumericAscending; code <= kSortCodeTextDescending; ++code) {
    std::vector<int> order(static_cast<std::size_t>(keys.size()));
    std::iota(order.begin(), order.end(), 0);
    SortRowOrder(cells, 1, 1, code, order);
    std::vector<int> seen = order;
    std::sort(seen.begin(), seen.end());
    for (std::size_t i = 0; i < seen.size(); ++i)
      Check(seen[i] == static_cast<int>(i), "a sort gives every row once");
    bool blank = false;
    for (int offset : order) {
      const bool empty = keys[offset].isEmpty();
      Check(!blank || empty, "blank keys come last");
      blank = blank || empty;
    }
  }
  return 0;
}
