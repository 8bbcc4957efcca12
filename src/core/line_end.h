// How a text file's lines end.
#pragma once

namespace tavlo {

enum class LineEnd { CrLf, Lf, Cr };

}  // namespace tavlo
