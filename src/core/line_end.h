// How a text file's lines end; None for a last line the file ends without one.
#pragma once

#include <cstdint>

namespace tavlo {

enum class LineEnd : std::uint8_t { CrLf = 0, Lf = 1, Cr = 2, None = 3 };

}  // namespace tavlo
