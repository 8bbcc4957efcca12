// Texts a reader keeps while it reads a sheet (a shared string, a text shown by a run of
// repeated cells), copied once into large blocks the pool owns, so that any number of cells can
// be given the same text without copying it again.
#pragma once

#include <QStringView>

#include <cstdint>
#include <memory>
#include <vector>

namespace tavlo {

class TextPool {
 public:
  // A text held by the pool; valid as long as the pool.
  class Text {
   public:
    Text() = default;
    QStringView view() const { return QStringView(data_, size_); }
    bool isEmpty() const { return size_ == 0; }

   private:
    friend class TextPool;
    Text(const char16_t* data, qsizetype size) : data_(data), size_(size) {}
    const char16_t* data_ = nullptr;
    qsizetype size_ = 0;
  };

  TextPool() = default;
  TextPool(TextPool&&) noexcept = default;
  TextPool& operator=(TextPool&&) noexcept = default;
  TextPool(const TextPool&) = delete;
  TextPool& operator=(const TextPool&) = delete;

  // Copies a text into the pool.
  Text keep(QStringView text);
  // UTF-16 units kept so far.
  std::int64_t keptUnits() const { return keptUnits_; }

 private:
  struct FreeBlock {
    void operator()(char16_t* block) const;
  };
  std::vector<std::unique_ptr<char16_t[], FreeBlock>> blocks_;
  char16_t* free_ = nullptr;
  std::size_t freeUnits_ = 0;
  std::int64_t keptUnits_ = 0;
};

}  // namespace tavlo
