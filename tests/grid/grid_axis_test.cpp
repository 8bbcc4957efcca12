#include "grid/grid_axis.h"

#include <gtest/gtest.h>

#include <vector>

namespace tavlo {
namespace {

// Ten bands of 10 pixels but band 4, which is hidden, and band 7, which is 30 wide; one fixed.
GridAxis axis(int first) {
  return {10, 1, first, [](int i) { return i == 4 ? 0 : i == 7 ? 30 : 10; }};
}

TEST(GridAxisTest, ScrollLimitsAndBandsInView) {
  EXPECT_EQ(FixedExtent(axis(1)), 10);
  // A view of 60 pixels leaves 50 for bands 6..9 (10 + 30 + 10 + 10 would be 60).
  EXPECT_EQ(LastFirst(axis(1), 60), 7);
  EXPECT_EQ(LastFirst(axis(1), 1000), 1);     // everything fits: no scrolling
  EXPECT_EQ(BandsInView(axis(1), 1, 60), 6);  // 1, 2, 3, 4 (hidden), 5, 6
  EXPECT_EQ(BandsInView(axis(1), 9, 5), 1);   // never fewer than one
}

TEST(GridAxisTest, ScrollingToShowABand) {
  struct Case {
    int first, index, expected;
  };
  const Case cases[] = {
      {5, 0, 5},  // a fixed band shows anyway
      {5, 2, 2},  // above the view: it becomes the first
      {1, 3, 1},  // already in view
      {1, 7, 4},  // 5, 6 and 7 fill the 50 pixels; the hidden 4 before them costs none
  };
  for (const Case& c : cases)
    EXPECT_EQ(FirstShowing(axis(c.first), c.index, 60), c.expected) << c.first << " " << c.index;
}

TEST(GridAxisTest, PositionsAndHitsAgree) {
  const GridAxis a = axis(3);
  EXPECT_EQ(BandStart(a, 0), 0);
  EXPECT_EQ(BandStart(a, 3), 10);
  EXPECT_EQ(BandStart(a, 5), 20);   // after 3 and the hidden 4
  EXPECT_EQ(BandStart(a, 1), -10);  // scrolled out above
  for (int index : {0, 3, 5, 6, 7, 8})
    EXPECT_EQ(BandAt(a, static_cast<int>(BandStart(a, index)), false), index) << index;
  EXPECT_EQ(BandAt(a, 1000, false), -1);
  EXPECT_EQ(BandAt(a, 1000, true), 9);

  const std::vector<ShownBand> shown = ShownBands(a, 40);
  std::vector<int> indexes;
  for (const ShownBand& band : shown) indexes.push_back(band.index);
  EXPECT_EQ(indexes, (std::vector<int>{0, 3, 4, 5, 6}));
  EXPECT_EQ(shown.back().start, 30);
}

}  // namespace
}  // namespace tavlo
