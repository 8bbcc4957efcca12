// Feeds arbitrary format codes to the number format parser and renders a few values with each:
// the first 8 bytes are one of the values, the rest is the code as UTF-8. Any code must give a
// format (General when unreadable) and every value a text of bounded length: no crash, no
// hang, no read outside the code.
#include "workbook/number_format.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  double given = 0;
  if (size >= sizeof given) {
    std::memcpy(&given, data, sizeof given);
    data += sizeof given;
    size -= sizeof given;
  }
  const QString code =
      QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  const tavlo::NumberFormat format = tavlo::NumberFormat::Parse(code);
  for (const double value : {given, 0.0, -1.5, 45352.378935, 1e300, -1e-300, 2958465.99999})
    for (const bool date1904 : {false, true})
      if (format.format(value, date1904).size() > 100'000) __builtin_trap();
  if (format.formatText(QStringLiteral("テキスト")).size() > 100'000) __builtin_trap();
  return 0;
}
