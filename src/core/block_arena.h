// Memory for many small blocks made in long runs (the rows of a file being read) and freed one
// by one. Blocks are cut from 2 MB slabs in turn, with nothing kept per block; a slab is given
// back when its last block is freed, and its freed space is not reused before then. Given-back
// slabs are kept for other runs, up to 256 MB that the kernel may reclaim, and the rest go back
// to the system.
// From an arena's second slab on the kernel is asked for huge pages: a million rows then cost a
// few dozen page faults instead of tens of thousands, which in a fresh process is most of the
// time a big file takes to read. From then on the next slab is also mapped and cleared ahead on
// another thread, so that the thread filling the arena does not wait for the kernel to clear
// its memory.
#pragma once

#include <cstddef>
#include <future>

namespace tavlo {

class BlockArena {
 public:
  static constexpr std::size_t kSlabBytes = std::size_t{2} << 20;
  // Larger blocks come from the general allocator: a slab is not pinned by one huge cell.
  static constexpr std::size_t kMaxSlabBlockBytes = std::size_t{64} << 10;

  BlockArena() = default;
  BlockArena(BlockArena&& other) noexcept;
  BlockArena& operator=(BlockArena&& other) noexcept;
  BlockArena(const BlockArena&) = delete;
  BlockArena& operator=(const BlockArena&) = delete;
  ~BlockArena();

  // Aligned to 8 bytes. Throws std::bad_alloc. Requires: bytes > 0.
  void* allocate(std::size_t bytes);
  // Gives back a block of any arena, on any thread, with the size it was asked for; its arena
  // may be gone already.
  static void release(void* block, std::size_t bytes) noexcept;

  // Slabs this arena has taken so far.
  int slabsTaken() const { return slabsTaken_; }
  // Slabs of all arenas that still hold blocks or are being filled.
  static long slabsMapped();

 private:
  struct Slab;
  void leaveSlab() noexcept;
  void dropSlabAhead() noexcept;

  Slab* slab_ = nullptr;
  std::future<void*> ahead_;  // the next slab, mapped and cleared on another thread
  std::size_t used_ = 0;
  int slabsTaken_ = 0;
};

}  // namespace tavlo
