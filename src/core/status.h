// The outcome of a procedure that can fail: done, given up by the user, or failed (and the
// failure already reported to the user).
#pragma once

namespace tavlo {

enum class Status : int { Failed = -1, GivenUp = 0, Done = 1 };

}  // namespace tavlo
