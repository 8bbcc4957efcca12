// Numbers in texts: LeadingNumber on any text never fails but for "too large", and what the
// program writes reads back: format, read, format gives the same text.
//
// Input: the first eight bytes as a double (and the first four as a float) for the formats,
// all the bytes as UTF-8 text for LeadingNumber.
#include "core/numbers.h"
#include "fuzz_support.h"

#include <QString>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>

using namespace tavlo;
using namespace tavlo::fuzz;

namespace {

void checkDouble(double value) {
  if (!std::isfinite(value)) return;
  const QString text = FormatGeneralDouble(value);
  const std::optional<double> back = LeadingNumber(text);
  if (!back) Fail("a written double reads back", text);
  Check(std::isfinite(*back), "a read number is finite");
  // Below the smallest normal double fewer digits are exact, and one more round is needed.
  const QString again = FormatGeneralDouble(*back);
  if (std::fabs(value) >= std::numeric_limits<double>::min()) {
    if (again != text) Fail("format, read, format changes nothing", text + u'|' + again);
  } else {
    const QString third = FormatGeneralDouble(LeadingNumber(again).value_or(-1));
    if (third != again) Fail("tiny numbers settle after one round", again + u'|' + third);
  }
}

void checkSingle(float value) {
  if (!std::isfinite(value)) return;
  const QString text = FormatGeneralSingle(value);
  const std::optional<double> back = LeadingNumber(text);
  if (!back) Fail("a written single reads back", text);
  // Seven digits are within half a unit of the seventh digit of the value.
  const double scale =
      std::pow(10.0, std::floor(std::log10(std::fabs(static_cast<double>(value)))));
  if (value != 0 && std::fabs(*back - value) > 0.51e-6 * scale)
    Fail("a written single is close to its value", text);
}

void checkRounding(double value) {
  const std::optional<std::int64_t> rounded = RoundHalfEven(value);
  if (!rounded) {
    Check(!std::isfinite(value) || std::fabs(value) >= 9.2e18, "only huge values fail to round");
    return;
  }
  const double difference = static_cast<double>(*rounded) - value;
  Check(std::fabs(difference) <= 0.5, "rounding goes to the nearest integer");
  if (std::fabs(difference) == 0.5) Check(*rounded % 2 == 0, "halves go to the even neighbour");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size >= sizeof(double)) {
    double value;
    std::memcpy(&value, data, sizeof value);
    checkDouble(value);
    checkRounding(value);
    float single;
    std::memcpy(&single, data, sizeof single);
    checkSingle(single);
  }
  const QString text =
      QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  if (const std::optional<double> number = LeadingNumber(text)) {
    Check(std::isfinite(*number), "a read number is finite");
    checkDouble(*number);
    checkRounding(*number);
  }
  return 0;
}
