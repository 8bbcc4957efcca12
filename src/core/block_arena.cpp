#include "core/block_arena.h"

#include <sys/mman.h>

#include <atomic>
#include <cstdint>
#include <mutex>
#include <new>
#include <system_error>
#include <utility>
#include <vector>

namespace tavlo {

namespace {

constexpr std::size_t kAlignment = 8;
std::atomic<long> gSlabsMapped{0};

std::size_t Aligned(std::size_t bytes) {
  return (bytes + kAlignment - 1) & ~(kAlignment - 1);
}

}  // namespace

// At the start of every slab. The arena that cuts blocks from it holds one reference itself,
// so a slab whose blocks are all freed while it is still being filled stays.
struct BlockArena::Slab {
  std::atomic<std::size_t> references{1};
};

namespace {

constexpr std::size_t kHeaderBytes = 64;
static_assert(sizeof(std::atomic<std::size_t>) <= kHeaderBytes);

// A slab aligned to its own size, so that a block finds its slab's header from its address.
void* MapSlab() {
  const std::size_t span = 2 * BlockArena::kSlabBytes;
  void* mapped = mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapped == MAP_FAILED) throw std::bad_alloc();
  const auto begin = reinterpret_cast<std::uintptr_t>(mapped);
  const std::uintptr_t aligned =
      (begin + BlockArena::kSlabBytes - 1) & ~(BlockArena::kSlabBytes - 1);
  if (aligned > begin) munmap(mapped, aligned - begin);
  const std::uintptr_t end = aligned + BlockArena::kSlabBytes;
  if (begin + span > end) munmap(reinterpret_cast<void*>(end), begin + span - end);
  return reinterpret_cast<void*>(aligned);
}

// Memory for a long run of blocks: huge pages where the kernel has them, faulted in now.
void* MapSlabForRun() {
  void* memory = MapSlab();
  madvise(memory, BlockArena::kSlabBytes, MADV_HUGEPAGE);
  if (madvise(memory, BlockArena::kSlabBytes, MADV_POPULATE_WRITE) != 0) {
    // An older kernel: one write per small page does the same.
    auto* bytes = static_cast<volatile char*>(memory);
    for (std::size_t at = 0; at < BlockArena::kSlabBytes; at += 4096) bytes[at] = 0;
  }
  return memory;
}

// Slabs whose blocks are all freed, kept for the next run of blocks: memory the kernel has
// already handed over and cleared costs nothing to fill again, which is what an undo that
// rebuilds every row right after an edit that rebuilt every row needs. Up to 256 MB, which
// the kernel may reclaim.
class SlabPool {
 public:
  static constexpr std::size_t kMaxSlabs = 128;

  void* take() {
    const std::lock_guard lock(mutex_);
    if (slabs_.empty()) return nullptr;
    void* slab = slabs_.back();
    slabs_.pop_back();
    return slab;
  }
  void give(void* slab) {
    {
      const std::lock_guard lock(mutex_);
      if (slabs_.size() < kMaxSlabs) {
        slabs_.push_back(slab);
        // The kernel may take the pages back when memory runs short; until then they stay,
        // and writing to them again costs nothing.
        madvise(slab, BlockArena::kSlabBytes, MADV_FREE);
        return;
      }
    }
    munmap(slab, BlockArena::kSlabBytes);
  }

 private:
  std::mutex mutex_;
  std::vector<void*> slabs_;
};

// Never destroyed: blocks may be freed while the program ends.
SlabPool& Pool() {
  static SlabPool* const pool = new SlabPool;
  return *pool;
}

void ReleaseSlab(void* slab) {
  Pool().give(slab);
  gSlabsMapped.fetch_sub(1, std::memory_order_relaxed);
}

}  // namespace

BlockArena::BlockArena(BlockArena&& other) noexcept
    : slab_(std::exchange(other.slab_, nullptr)),
      ahead_(std::move(other.ahead_)),
      used_(std::exchange(other.used_, 0)),
      slabsTaken_(std::exchange(other.slabsTaken_, 0)) {}

BlockArena& BlockArena::operator=(BlockArena&& other) noexcept {
  if (this != &other) {
    leaveSlab();
    dropSlabAhead();
    slab_ = std::exchange(other.slab_, nullptr);
    ahead_ = std::move(other.ahead_);
    used_ = std::exchange(other.used_, 0);
    slabsTaken_ = std::exchange(other.slabsTaken_, 0);
  }
  return *this;
}

BlockArena::~BlockArena() {
  leaveSlab();
  dropSlabAhead();
}

void BlockArena::dropSlabAhead() noexcept {
  if (!ahead_.valid()) return;
  try {
    Pool().give(ahead_.get());
  } catch (...) {
    // It could not be mapped: nothing to give back.
  }
}

void BlockArena::leaveSlab() noexcept {
  if (!slab_) return;
  if (slab_->references.fetch_sub(1, std::memory_order_acq_rel) == 1) ReleaseSlab(slab_);
  slab_ = nullptr;
  used_ = 0;
}

void* BlockArena::allocate(std::size_t bytes) {
  if (bytes > kMaxSlabBlockBytes) return ::operator new(bytes);
  bytes = Aligned(bytes);
  if (!slab_ || used_ + bytes > kSlabBytes) {
    // A sheet of a few cells keeps to the small pages it touches; a long run of blocks is
    // what huge pages, and a slab made ready ahead, are for.
    void* memory = Pool().take();
    const bool pooled = memory != nullptr;
    if (!memory)
      memory = ahead_.valid() ? ahead_.get() : slabsTaken_ >= 1 ? MapSlabForRun() : MapSlab();
    leaveSlab();
    slab_ = new (memory) Slab;
    used_ = kHeaderBytes;
    ++slabsTaken_;
    gSlabsMapped.fetch_add(1, std::memory_order_relaxed);
    if (slabsTaken_ >= 2 && !pooled && !ahead_.valid()) {
      try {
        ahead_ = std::async(std::launch::async, MapSlabForRun);
      } catch (const std::system_error&) {
        // No thread to spare: the next slab is made ready when it is needed.
      }
    }
  }
  slab_->references.fetch_add(1, std::memory_order_relaxed);
  void* block = reinterpret_cast<char*>(slab_) + used_;
  used_ += bytes;
  return block;
}

void BlockArena::release(void* block, std::size_t bytes) noexcept {
  if (!block) return;
  if (bytes > kMaxSlabBlockBytes) {
    ::operator delete(block);
    return;
  }
  auto* slab = reinterpret_cast<Slab*>(reinterpret_cast<std::uintptr_t>(block) & ~(kSlabBytes - 1));
  if (slab->references.fetch_sub(1, std::memory_order_acq_rel) == 1) ReleaseSlab(slab);
}

long BlockArena::slabsMapped() {
  return gSlabsMapped.load(std::memory_order_relaxed);
}

}  // namespace tavlo
