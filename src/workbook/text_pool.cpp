#include "workbook/text_pool.h"

#include <sys/mman.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

namespace tavlo {

namespace {

// Texts are copied into blocks of this many UTF-16 units; a long text gets a block of its own.
constexpr std::size_t kBlockUnits = std::size_t{4} << 20;
constexpr std::uintptr_t kHugePage = std::uintptr_t{2} << 20;

// Large pages for a big block: one fault instead of hundreds as it fills.
void adviseHugePages(void* data, std::size_t bytes) {
  const auto first = (reinterpret_cast<std::uintptr_t>(data) + kHugePage - 1) & ~(kHugePage - 1);
  const auto last = (reinterpret_cast<std::uintptr_t>(data) + bytes) & ~(kHugePage - 1);
  if (last > first) madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
}

}  // namespace

void TextPool::FreeBlock::operator()(char16_t* block) const {
  std::free(block);
}

TextPool::Text TextPool::keep(QStringView text) {
  const auto size = static_cast<std::size_t>(text.size());
  if (size == 0) return {};
  const auto allocate = [this](std::size_t units, bool huge) {
    const std::size_t bytes = units * sizeof(char16_t);
    void* const block = huge ? std::aligned_alloc(kHugePage, bytes) : std::malloc(bytes);
    if (!block) throw std::bad_alloc();
    if (huge) adviseHugePages(block, bytes);
    blocks_.emplace_back(static_cast<char16_t*>(block));
    return blocks_.back().get();
  };
  char16_t* at;
  if (size > kBlockUnits / 4) {
    at = allocate(size, false);
  } else {
    if (size > freeUnits_) {
      free_ = allocate(kBlockUnits, true);
      freeUnits_ = kBlockUnits;
    }
    at = free_;
    free_ += size;
    freeUnits_ -= size;
  }
  std::memcpy(at, text.utf16(), size * sizeof(char16_t));
  keptUnits_ += static_cast<std::int64_t>(size);
  return Text(at, text.size());
}

}  // namespace tavlo
