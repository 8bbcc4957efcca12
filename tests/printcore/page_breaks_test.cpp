#include "printcore/page_breaks.h"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace tavlo
