// What the grid throws when it refuses an index, a size or a value.
#pragma once

#include <stdexcept>

namespace tavlo {

class GridError : public std::runtime_error {
 public:
  enum Code { kBadIndex = 1, kTooBig = 2, kBadValue = 3 };
  GridError(Code code, const char* what) : std::runtime_error(what), code_(code) {}
  Code code() const { return code_; }

 private:
  Code code_;
};

}  // namespace tavlo
