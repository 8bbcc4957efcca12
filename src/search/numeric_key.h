// The number a sort key stands for in the numeric orders. Amounts in Japanese data are often
// written with digit grouping, in full-width digits and with a currency sign, so a key is read
// after three adjustments that LeadingNumber itself does not make:
//   - full-width digits, signs (＋ －, and the minus sign U+2212), point and comma read as
//     their ASCII forms;
//   - one leading ￥, ¥ or \ (before or after the sign) is passed over;
//   - a comma between digits of the whole part is dropped when exactly three digits follow it
//     ("1,234,567"); any other comma ends the number as in LeadingNumber ("1,2" reads 1).
// What follows the number (a unit such as 個 or 円) is ignored, as LeadingNumber does.
#pragma once

#include <QStringView>

#include <optional>
#include <string>

namespace tavlo {

// The key's number, or nullopt when the key does not begin with one (or it is too large for a
// double). `scratch` is reused between calls so that reading many keys allocates once.
std::optional<double> NumericSortKey(QStringView text, std::u16string& scratch);
std::optional<double> NumericSortKey(QStringView text);

}  // namespace tavlo
