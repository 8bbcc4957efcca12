#include "core/sheet_cost.h"

#include <QString>

#include <gtest/gtest.h>
#include <vector>

namespace tavlo {
namespace {

// The cost follows the store's row blocks: a word per cell up to the last text, two per row,
// two bytes per character of every cell's own copy.
TEST(SheetCostTest, CountsWordsUpToTheLastTextAndEveryCopyOfATextWhole) {
  SheetCost cost;
  const std::vector<QStringView> row{u"ab", u"", u"", u"c", u""};
  cost.addRow(row);
  EXPECT_EQ(cost.bytes(), (4 + 2) * 4 + 3 * 2);
  EXPECT_EQ(cost.emptyCellBytes(), 2 * 4);
  cost.addRow(std::vector<QStringView>{u"", u""});  // no text: no block
  cost.addRow(0, 0, 0);
  EXPECT_EQ(cost.bytes(), (4 + 2) * 4 + 3 * 2);
  EXPECT_TRUE(cost.fits());
}

TEST(SheetCostTest, RefusesPastEitherBudgetWithTheFigure) {
  struct Case {
    const char* name;
    std::int64_t rows, lastCol, filled, units;
    bool fits;
    const char* figure;
  };
  const Case cases[] = {
      // One cell in column XFD on 16,384 rows: a gigabyte of empty cells.
      {"far right", 16'384, 16'384, 1, 1, false, "（うち空のセルの分 1.0 GB、上限 512 MB）"},
      // One text of 1,048,576 characters in 10,000 cells: 20 GB of copies.
      {"shared huge text", 10'000, 1, 1, 1'048'576, false, "約 19.5 GB（上限 2.0 GB）"},
      // A wide but sparse sheet of ordinary size.
      {"wide sparse", 1'000, 16'384, 5, 50, true, ""},
      // A million full rows of twenty short texts.
      {"long dense", 1'000'000, 20, 20, 200, true, ""},
  };
  for (const Case& c : cases) {
    SheetCost cost;
    for (std::int64_t r = 0; r < c.rows; ++r) cost.addRow(c.lastCol, c.filled, c.units);
    EXPECT_EQ(cost.fits(), c.fits) << c.name;
    if (!c.fits) {
      EXPECT_TRUE(cost.refusalText().startsWith(
          QStringLiteral("シートが大きすぎます\r\n必要なメモリ：約 ")));
      EXPECT_TRUE(cost.refusalText().endsWith(QString::fromUtf8(c.figure)))
          << c.name << ": " << cost.refusalText().toStdString();
    }
  }
}

}  // namespace
}  // namespace tavlo
