#include "printcore/page_breaks.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

namespace tavlo {
namespace {

SizeOf Fixed(int size) {
  return [size](int) { return size; };
}
SizeOf FromList(std::vector<int> sizes) {
  return [sizes = std::move(sizes)](int i) { return sizes.at(static_cast<std::size_t>(i - 1)); };
}

TEST(PaginateSheet, EmptySheetIsOnePageWithTheFirstCell) {
  // An empty sheet reports no used row or column.
  const PageBreaks breaks = PaginateSheet(-1, -1, 10000, 10000, Fixed(1000), Fixed(300));
  EXPECT_EQ(breaks.colBreaks, (std::vector<int>{1, 2}));
  EXPECT_EQ(breaks.rowBreaks, (std::vector<int>{1, 2}));
  EXPECT_EQ(breaks.pageCount(), 1);
  const PageCells page = breaks.page(1);
  EXPECT_EQ(page.firstRow, 1);
  EXPECT_EQ(page.lastRow, 1);
  EXPECT_EQ(page.firstCol, 1);
  EXPECT_EQ(page.lastCol, 1);
}

TEST(PaginateSheet, ColumnsReachingTheUsableWidthStartTheNextPage) {
  EXPECT_EQ(BreakList(7, 10000, Fixed(3000)), (std::vector<int>{1, 4, 7, 8}));
  // Exactly reaching the width is enough to break.
  EXPECT_EQ(BreakList(4, 6000, Fixed(3000)), (std::vector<int>{1, 2, 3, 4, 5}));
  EXPECT_EQ(BreakList(4, 6001, Fixed(3000)), (std::vector<int>{1, 3, 5}));
}

TEST(PaginateSheet, PagesRunDownFirstThenAcross) {
  // Two row pages and three column pages.
  const PageBreaks breaks = PaginateSheet(4, 6, 2500, 700, Fixed(1000), Fixed(300));
  ASSERT_EQ(breaks.rowBreaks, (std::vector<int>{1, 3, 5}));
  ASSERT_EQ(breaks.colBreaks, (std::vector<int>{1, 3, 5, 7}));
  ASSERT_EQ(breaks.pageCount(), 6);
  const int expected[6][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}, {0, 2}, {1, 2}};
  for (int v = 1; v <= 6; ++v) {
    const PageCells page = breaks.page(v);
    EXPECT_EQ(page.rowPage, expected[v - 1][0]) << "page " << v;
    EXPECT_EQ(page.colPage, expected[v - 1][1]) << "page " << v;
  }
  const PageCells last = breaks.page(6);
  EXPECT_EQ(last.firstRow, 3);
  EXPECT_EQ(last.lastRow, 4);
  EXPECT_EQ(last.firstCol, 5);
  EXPECT_EQ(last.lastCol, 6);
  // Out of range pages are taken as the nearest one.
  EXPECT_EQ(breaks.page(0).colPage, 0);
  EXPECT_EQ(breaks.page(99).colPage, 2);
}

TEST(PaginateSheet, AColumnWiderThanThePageGetsAPageOfItsOwn) {
  EXPECT_EQ(BreakList(3, 10000, FromList({3000, 20000, 3000})), (std::vector<int>{1, 2, 3, 4}));
  // The first one too, with no empty page before it.
  EXPECT_EQ(BreakList(3, 10000, FromList({20000, 3000, 3000})), (std::vector<int>{1, 2, 4}));
  EXPECT_EQ(BreakList(2, 10000, FromList({20000, 20000})), (std::vector<int>{1, 2, 3}));
  // Margins larger than the paper: every column a page, none empty.
  EXPECT_EQ(BreakList(3, -500, Fixed(1000)), (std::vector<int>{1, 2, 3, 4}));
}

TEST(PaginateSheet, AnAdditionPastThe32BitRangeIsSkipped) {
  // The running sum never overflows: the column adds nothing and stays on the page.
  const int huge = std::numeric_limits<int>::max() - 10;
  EXPECT_EQ(BreakList(3, std::numeric_limits<int>::max(), FromList({100, huge, 5})),
            (std::vector<int>{1, 4}));
}

TEST(PaginateSheet, AMillionRowsCountTensOfThousandsOfPages) {
  const PageBreaks breaks = PaginateSheet(1'048'576, 13, 15000, 15000, Fixed(1000), Fixed(300));
  // 49 rows of 300 stay below 15000; the 50th reaches it.
  EXPECT_EQ(breaks.rowPages(), (1'048'576 + 48) / 49);
  EXPECT_EQ(breaks.colPages(), 1);
  EXPECT_EQ(breaks.pageCount(), breaks.rowPages());
  EXPECT_EQ(breaks.page(breaks.pageCount()).lastRow, 1'048'576);
}

TEST(PaginateSheet, APageCountPastThe32BitRangeIsHeld) {
  PageBreaks breaks;
  breaks.rowBreaks.resize(70'001);
  breaks.colBreaks.resize(70'001);
  for (int i = 0; i <= 70'000; ++i) breaks.rowBreaks[i] = breaks.colBreaks[i] = i + 1;
  EXPECT_EQ(breaks.pageCount(), std::numeric_limits<int>::max());
  const PageCells last = breaks.page(breaks.pageCount());
  EXPECT_LT(last.colPage, 70'000);
}

// Repeated titles, fitting to the width and a selection, each as pages of a small sheet: the
// break lists, the titles that stay and the scale.
struct AreaCase {
  const char* name;
  PrintArea area;
  std::int32_t usableWidth;
  std::int32_t usableHeight;
  std::vector<int> rowBreaks;
  std::vector<int> colBreaks;
  int titleRow;
  int titleCol;
  double scale;
};

class PaginateAreaTest : public ::testing::TestWithParam<AreaCase> {};

// Columns 1000 twips wide (column 1 is 2000), rows 300 high (row 1 is 600).
TEST_P(PaginateAreaTest, BreaksTitlesAndScale) {
  const AreaCase& c = GetParam();
  const SizeOf width = [](int j) { return j == 1 ? 2000 : 1000; };
  const SizeOf height = [](int i) { return i == 1 ? 600 : 300; };
  const PageBreaks breaks = PaginateArea(c.area, c.usableWidth, c.usableHeight, width, height);
  EXPECT_EQ(breaks.rowBreaks, c.rowBreaks);
  EXPECT_EQ(breaks.colBreaks, c.colBreaks);
  EXPECT_EQ(breaks.titleRow, c.titleRow);
  EXPECT_EQ(breaks.titleCol, c.titleCol);
  EXPECT_NEAR(breaks.scale, c.scale, 1e-9);
  const PageCells last = breaks.page(breaks.pageCount());
  EXPECT_EQ(last.titleRow, c.titleRow);
  EXPECT_EQ(last.lastRow, c.rowBreaks.back() - 1);
}

PrintArea Area(int lastRow, int lastCol, int titleRow = 0, int titleCol = 0, bool fit = false) {
  PrintArea area = UsedArea(lastRow, lastCol);
  area.titleRow = titleRow;
  area.titleCol = titleCol;
  area.fitToWidth = fit;
  return area;
}

PrintArea Selection(int row, int col, int rowSel, int colSel, int titleRow, int titleCol) {
  PrintArea area = SelectedArea(row, col, rowSel, colSel, 20, 8);
  area.titleRow = titleRow;
  area.titleCol = titleCol;
  return area;
}

INSTANTIATE_TEST_SUITE_P(
    Pages, PaginateAreaTest,
    ::testing::Values(
        // Rows 1..20: 600 + 300 per row; a page of 3000 holds row 1 and 7 more (600 + 2100 =
        // 2700, the 9th row reaches 3000).
        AreaCase{"plain", Area(20, 8), 20000, 3000, {1, 9, 18, 21}, {1, 9}, 0, 0, 1.0},
        // The title row takes 600 of every page: 7 rows of 300 fit below it (2100 + 300
        // reaches 2400), and row 1 is not printed twice.
        AreaCase{"title row", Area(20, 8, 1), 20000, 3000, {2, 9, 16, 21}, {1, 9}, 1, 0, 1.0},
        // Column 1 (2000) heads every column page of 5000: columns of 1000 fit 2 beside it.
        AreaCase{"title column", Area(4, 8, 0, 1), 5000, 20000, {1, 5}, {2, 4, 6, 8, 9}, 0, 1, 1.0},
        AreaCase{"both titles",
                 Area(20, 8, 1, 1),
                 5000,
                 3000,
                 {2, 9, 16, 21},
                 {2, 4, 6, 8, 9},
                 1,
                 1,
                 1.0},
        // A title as tall as the page leaves no room: it is not repeated.
        AreaCase{"title fills the page",
                 Area(20, 8, 1),
                 20000,
                 600,
                 {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21},
                 {1, 9},
                 0,
                 0,
                 1.0},
        // A sheet of row 1 alone prints it once, in place.
        AreaCase{"only the title", Area(1, 1, 1, 1), 20000, 3000, {1, 2}, {1, 2}, 0, 0, 1.0},
        // Width 9000 of columns on 4500: shrunk to 4500 / 9001, one column page; rows fit
        // 3000 / scale = 6000 twips: row 1 and 17 more (600 + 5100 = 5700).
        AreaCase{"fit to width",
                 Area(20, 8, 0, 0, true),
                 4500,
                 3000,
                 {1, 19, 21},
                 {1, 9},
                 0,
                 0,
                 4500.0 / 9001.0},
        // Already narrower than the page: never enlarged.
        AreaCase{"fit, narrow sheet",
                 Area(20, 8, 0, 0, true),
                 20000,
                 3000,
                 {1, 9, 18, 21},
                 {1, 9},
                 0,
                 0,
                 1.0},
        // The title column counts in the width to fit.
        AreaCase{"fit with titles",
                 Area(20, 8, 1, 1, true),
                 4500,
                 3000,
                 {2, 19, 21},
                 {2, 9},
                 1,
                 1,
                 4500.0 / 9001.0},
        // Wider than ten pages: held at a tenth, and the columns run across pages of 8000.
        AreaCase{"fit below a tenth",
                 Area(4, 8, 0, 0, true),
                 800,
                 20000,
                 {1, 5},
                 {1, 7, 9},
                 0,
                 0,
                 kMinFitScale},
        // A selection in the middle of the sheet, its corners in any order; the frozen row and
        // column head its pages though they lie outside it.
        AreaCase{
            "selection", Selection(12, 6, 5, 3, 0, 0), 20000, 3000, {5, 13}, {3, 7}, 0, 0, 1.0},
        AreaCase{"selection with titles",
                 Selection(12, 6, 5, 3, 1, 1),
                 4500,
                 2400,
                 {5, 10, 13},
                 {3, 5, 7},
                 1,
                 1,
                 1.0},
        // A selection of whole columns is cut to the rows that hold text.
        AreaCase{"whole columns",
                 Selection(1, 2, 32766, 2, 1, 0),
                 20000,
                 3000,
                 {2, 9, 16, 21},
                 {2, 3},
                 1,
                 0,
                 1.0},
        // A selection beyond the used area keeps its first cell.
        AreaCase{"beyond the used area",
                 Selection(40, 12, 45, 15, 0, 0),
                 20000,
                 3000,
                 {40, 41},
                 {12, 13},
                 0,
                 0,
                 1.0}),
    [](const ::testing::TestParamInfo<AreaCase>& tested) {
      std::string name = tested.param.name;
      for (char& ch : name)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
      return name;
    });

}  // namespace
}  // namespace tavlo
