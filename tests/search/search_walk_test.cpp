#include "search/search_walk.h"

#include <gtest/gtest.h>

#include <set>
#include <utility>
#include <vector>

namespace tavlo {
namespace {

using Cell = std::pair<int, int>;

// Rows 1..4, columns 1..3 unless a test says otherwise.
constexpr SearchArea kArea{1, 4, 1, 3};

struct Sheet {
  std::set<Cell> hits;
  std::vector<Cell> tested;
  bool operator()(int row, int col) {
    tested.emplace_back(row, col);
    return hits.count({row, col}) > 0;
  }
};

TEST(SearchWalk, FindsRowByRowAndWraps) {
  Sheet sheet{{{1, 2}, {3, 1}}, {}};
  SearchWalk walk(kArea, 3, 1);
  ASSERT_TRUE(walk.findNext(std::ref(sheet)));
  EXPECT_EQ(Cell(walk.row(), walk.col()), Cell(1, 2));
  // 3,2 3,3 then row 4 then the wrap to 1,1 and 1,2.
  EXPECT_EQ(sheet.tested.size(), 7u);
  ASSERT_TRUE(walk.findNext(std::ref(sheet)));
  EXPECT_EQ(Cell(walk.row(), walk.col()), Cell(3, 1));
}

TEST(SearchWalk, OnlyHitAtTheStartIsACircuitWithoutHit) {
  Sheet sheet{{{2, 2}}, {}};
  SearchWalk walk(kArea, 2, 2);
  EXPECT_FALSE(walk.findNext(std::ref(sheet)));
  EXPECT_EQ(Cell(walk.row(), walk.col()), Cell(2, 2));
  EXPECT_EQ(sheet.tested.size(), 11u);  // every cell but the start, once
  EXPECT_EQ(std::set<Cell>(sheet.tested.begin(), sheet.tested.end()).size(), 11u);
}

TEST(SearchWalk, WrapsToTheFirstRowThatIsNotFrozen) {
  Sheet sheet{{{2, 1}}, {}};
  SearchWalk walk({2, 4, 1, 3}, 4, 3);
  ASSERT_TRUE(walk.findNext(std::ref(sheet)));
  EXPECT_EQ(sheet.tested.front(), Cell(2, 1));
}

TEST(SearchWalk, EndsWhenTheStartLiesOutsideOrTheAreaIsEmpty) {
  struct Case {
    SearchArea area;
    Cell start;
    std::size_t tested;
  };
  const Case cases[] = {
      {kArea, {9, 2}, 12},          // below the last used row
      {kArea, {2, 7}, 12},          // right of the last used column
      {kArea, {9, 9}, 12},          // both
      {{1, -1, 1, -1}, {1, 1}, 0},  // a sheet without text
      {{2, 1, 1, 3}, {2, 1}, 0},    // only the frozen first row holds text
  };
  for (const Case& c : cases) {
    Sheet sheet;
    SearchWalk walk(c.area, c.start.first, c.start.second);
    EXPECT_FALSE(walk.findNext(std::ref(sheet)));
    EXPECT_EQ(Cell(walk.row(), walk.col()), c.start);
    EXPECT_EQ(sheet.tested.size(), c.tested);
    EXPECT_EQ(std::set<Cell>(sheet.tested.begin(), sheet.tested.end()).size(), c.tested);
  }
  // From outside the area the walk still finds what is inside it.
  Sheet sheet{{{4, 3}}, {}};
  SearchWalk walk(kArea, 9, 2);
  EXPECT_TRUE(walk.findNext(std::ref(sheet)));
  EXPECT_EQ(Cell(walk.row(), walk.col()), Cell(4, 3));
}

TEST(SearchWalk, CircuitVisitsEachCellOnceAndTheStartLast) {
  // Every hit makes its cell and the next one hits again, as a replacement holding the search
  // text would.
  Sheet sheet{{{1, 1}, {2, 2}, {4, 3}}, {}};
  std::vector<Cell> replaced;
  SearchWalk walk(kArea, 2, 2);
  const long long hits = walk.forEachInCircuit(std::ref(sheet), [&](int row, int col) {
    replaced.emplace_back(row, col);
    sheet.hits.insert({row, col});
    sheet.hits.insert({row, col + 1});
    return true;
  });
  EXPECT_EQ(replaced, (std::vector<Cell>{{4, 3}, {1, 1}, {1, 2}, {1, 3}, {2, 2}}));
  EXPECT_EQ(hits, 5);
  EXPECT_EQ(sheet.tested.size(), 12u);
  EXPECT_EQ(std::set<Cell>(sheet.tested.begin(), sheet.tested.end()).size(), 12u);
  EXPECT_EQ(Cell(walk.row(), walk.col()), Cell(2, 2));
}

TEST(SearchWalk, CircuitWithOnlyTheStartHittingHasNoHit) {
  Sheet sheet{{{2, 2}}, {}};
  SearchWalk walk(kArea, 2, 2);
  int calls = 0;
  EXPECT_EQ(walk.forEachInCircuit(std::ref(sheet), [&](int, int) { return ++calls > 0; }), 0);
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(Cell(walk.row(), walk.col()), Cell(2, 2));
}

TEST(SearchWalk, CircuitFromOutsideTheAreaEnds) {
  Sheet sheet{{{1, 1}, {4, 3}}, {}};
  SearchWalk walk(kArea, 9, 1);
  std::vector<Cell> replaced;
  walk.forEachInCircuit(std::ref(sheet), [&](int row, int col) {
    replaced.emplace_back(row, col);
    sheet.hits.insert({row, col + 1});
    return true;
  });
  EXPECT_EQ(sheet.tested.size(), 12u);
  EXPECT_EQ(replaced, (std::vector<Cell>{{1, 1}, {1, 2}, {1, 3}, {4, 3}}));
  EXPECT_EQ(Cell(walk.row(), walk.col()), Cell(4, 3));
}

// Cells past a row's end are never tested; the order and the wrap stay those of the whole
// area, and a huge area costs only its rows.
TEST(SearchWalk, PassesOverTheEmptyEndsOfRows) {
  const SearchArea huge{1, 1'000'000, 1, 16'000};
  auto rowEnd = [](int row) { return row == 5 ? 3 : (row == 900'000 ? 16'000 : 0); };
  Sheet sheet{{{5, 2}}, {}};
  SearchWalk walk(huge, 5, 2);
  EXPECT_FALSE(walk.findNext(std::ref(sheet), rowEnd));
  EXPECT_EQ(sheet.tested.size(), 3u + 16'000u - 1u);
  EXPECT_EQ(sheet.tested.front(), Cell(5, 3));
  EXPECT_EQ(sheet.tested[1], Cell(900'000, 1));
  EXPECT_EQ(sheet.tested.back(), Cell(5, 1));

  Sheet other{{{5, 1}, {900'000, 7}}, {}};
  SearchWalk circuit(huge, 5, 1);
  std::vector<Cell> replaced;
  circuit.forEachInCircuit(
      std::ref(other),
      [&](int row, int col) {
        replaced.emplace_back(row, col);
        return true;
      },
      rowEnd);
  EXPECT_EQ(replaced, (std::vector<Cell>{{900'000, 7}, {5, 1}}));
}

TEST(SearchWalk, StopsWhenAskedBetweenRows) {
  Sheet sheet;
  SearchWalk walk(kArea, 1, 1);
  int rows = 0;
  EXPECT_FALSE(walk.findNext(std::ref(sheet), WholeRows{3}, [&] { return ++rows <= 2; }));
  EXPECT_EQ(sheet.tested.size(), 2u + 3u);  // the rest of row 1, then row 2
  EXPECT_EQ(Cell(walk.row(), walk.col()), Cell(1, 1));
}

}  // namespace
}  // namespace tavlo
