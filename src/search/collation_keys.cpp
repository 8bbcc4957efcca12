#include "search/collation_keys.h"

#include <unicode/ucol.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace tavlo {

void CollationKeys::CollatorClose::operator()(UCollator* collator) const {
  ucol_close(collator);
}

CollationKeys::CollationKeys() {
  UErrorCode status = U_ZERO_ERROR;
  collator_.reset(ucol_open("ja", &status));
  if (U_FAILURE(status) || !collator_) throw std::runtime_error("collation unavailable");
  // The second level tells voiced from plain kana; case, width and kana type are on the third.
  ucol_setStrength(collator_.get(), UCOL_SECONDARY);
}

CollationKeys::~CollationKeys() = default;

void CollationKeys::add(QStringView text) {
  const auto* chars = reinterpret_cast<const UChar*>(text.utf16());
  const auto length = static_cast<int32_t>(std::min<qsizetype>(text.size(), INT32_MAX));
  const std::size_t at = bytes_.size();
  // Most keys fit the room guessed first; a longer one is asked for again with its size.
  std::size_t room = static_cast<std::size_t>(length) * 4 + 16;
  for (;;) {
    bytes_.resize(at + room);
    const int32_t need =
        ucol_getSortKey(collator_.get(), chars, length, bytes_.data() + at,
                        static_cast<int32_t>(std::min<std::size_t>(room, INT32_MAX)));
    if (need <= 0) {
      bytes_.resize(at);
      break;
    }
    if (static_cast<std::size_t>(need) <= room) {
      // The key's closing zero byte is not kept: keys compare by their bytes and lengths.
      bytes_.resize(at + static_cast<std::size_t>(need) - 1);
      break;
    }
    room = static_cast<std::size_t>(need);
  }
  starts_.push_back(bytes_.size());
}

int CollationKeys::compare(std::size_t a, std::size_t b) const {
  const std::size_t lengthA = starts_[a + 1] - starts_[a];
  const std::size_t lengthB = starts_[b + 1] - starts_[b];
  const std::size_t common = std::min(lengthA, lengthB);
  if (common) {
    const int order = std::memcmp(bytes_.data() + starts_[a], bytes_.data() + starts_[b], common);
    if (order != 0) return order;
  }
  return lengthA < lengthB ? -1 : (lengthA > lengthB ? 1 : 0);
}

std::uint64_t CollationKeys::prefix(std::size_t index) const {
  const std::size_t length = std::min<std::size_t>(starts_[index + 1] - starts_[index], 8);
  std::uint64_t value = 0;
  for (std::size_t i = 0; i < 8; ++i)
    value = (value << 8) | (i < length ? bytes_[starts_[index] + i] : 0u);
  return value;
}

}  // namespace tavlo
