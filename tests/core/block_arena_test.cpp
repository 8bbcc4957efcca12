#include "core/block_arena.h"
#include "core/cell_store.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <set>
#include <thread>
#include <vector>

namespace tavlo {
namespace {

struct Block {
  void* memory;
  std::size_t bytes;
};

TEST(BlockArenaTest, BlocksAreDistinctAlignedAndTheirSlabsGoBackWhenAllAreFreed) {
  const long before = BlockArena::slabsMapped();
  std::vector<Block> blocks;
  {
    BlockArena arena;
    // Sizes that do not divide the slab, one block as large as a slab may hold, and blocks
    // larger than that, which come from the general allocator.
    const std::size_t sizes[] = {
        1,      7, 200, 4093, BlockArena::kMaxSlabBlockBytes, BlockArena::kMaxSlabBlockBytes + 1,
        3 << 20};
    std::set<std::uintptr_t> seen;
    for (int round = 0; round < 300; ++round)
      for (std::size_t bytes : sizes) {
        if (bytes > BlockArena::kSlabBytes && round % 100 != 0) continue;
        void* memory = arena.allocate(bytes);
        ASSERT_EQ(reinterpret_cast<std::uintptr_t>(memory) % 8, 0u);
        ASSERT_TRUE(seen.insert(reinterpret_cast<std::uintptr_t>(memory)).second);
        std::memset(memory, round & 0xFF, bytes);  // every byte is ours to write
        blocks.push_back({memory, bytes});
      }
    // 300 rounds of about 68 KB cut from slabs need more than one slab.
    EXPECT_GT(arena.slabsTaken(), 5);
    EXPECT_EQ(BlockArena::slabsMapped() - before, arena.slabsTaken());
    // Blocks freed out of order while the arena still fills its last slab.
    for (std::size_t i = 0; i < blocks.size(); i += 2)
      BlockArena::release(blocks[i].memory, blocks[i].bytes);
    // The arena goes first; the blocks still held keep their slabs.
  }
  EXPECT_GT(BlockArena::slabsMapped(), before);
  for (std::size_t i = 1; i < blocks.size(); i += 2) {
    // The other half are still intact.
    const auto* bytes = static_cast<const unsigned char*>(blocks[i].memory);
    ASSERT_EQ(bytes[blocks[i].bytes - 1], bytes[0]);
    BlockArena::release(blocks[i].memory, blocks[i].bytes);
  }
  EXPECT_EQ(BlockArena::slabsMapped(), before);
}

TEST(BlockArenaTest, AnEmptiedSlabStaysWhileItsArenaFillsItAndMovesWithTheArena) {
  const long before = BlockArena::slabsMapped();
  BlockArena arena;
  void* first = arena.allocate(100);
  BlockArena::release(first, 100);
  EXPECT_EQ(BlockArena::slabsMapped() - before, 1);
  BlockArena moved(std::move(arena));
  void* second = moved.allocate(100);
  // The same slab, further on.
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(second) & ~(BlockArena::kSlabBytes - 1),
            reinterpret_cast<std::uintptr_t>(first) & ~(BlockArena::kSlabBytes - 1));
  BlockArena other;
  other = std::move(moved);
  // Freed on another thread, as a sheet read on a worker may be freed on the window's.
  std::thread([second] { BlockArena::release(second, 100); }).join();
  EXPECT_EQ(BlockArena::slabsMapped() - before, 1);
  other = BlockArena();
  EXPECT_EQ(BlockArena::slabsMapped(), before);
  // The slab given back is the next one taken: its memory is ready.
  BlockArena next;
  void* third = next.allocate(100);
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(third) & ~(BlockArena::kSlabBytes - 1),
            reinterpret_cast<std::uintptr_t>(first) & ~(BlockArena::kSlabBytes - 1));
  BlockArena::release(third, 100);
}

TEST(BlockArenaTest, AStoreGivesBackEverySlabAfterEditsMovesAndRemovals) {
  const long before = BlockArena::slabsMapped();
  {
    CellStore store;
    store.resize(20'001, 6);
    const QString text = QStringLiteral("あいうえお12345");
    for (int r = 1; r < store.rows(); ++r)
      for (int c = 1; c < 6; ++c) store.setText(r, c, text);
    store.setText(7, 2, QString(100'000, u'x'));  // a block too large for a slab
    store.insertCols(2, 3);
    store.removeRows(100, 10'000);
    CellStore moved(std::move(store));
    moved.removeCols(1, 2);
    EXPECT_EQ(moved.text(7, 3).size(), 100'000);
    EXPECT_EQ(moved.text(20'000 - 10'000, 4), text);
    EXPECT_GT(BlockArena::slabsMapped(), before);
  }
  EXPECT_EQ(BlockArena::slabsMapped(), before);
}

}  // namespace
}  // namespace tavlo
