// Margins as the print window's boxes hold them: units of 10000 / 167.389 twips, usable from
// 10 to 50 units.
#pragma once

#include <QString>
#include <QStringView>

namespace tavlo {

inline constexpr int kMinMarginUnits = 10;
inline constexpr int kMaxMarginUnits = 50;
inline constexpr int kMinMarginTwips = 597;   // 10 units
inline constexpr int kMaxMarginTwips = 2987;  // 50 units

// The margin layout and drawing use for a box's text: its numeric value in twips, rounded
// halves to even; a value below 10 gives 597, above 50 gives 2987.
int MarginTwips(QStringView boxText);

// What the settings file stores for a box: its numeric value, "0" when it holds no number.
QString MarginFileText(QStringView boxText);

// What a margin box shows for a line of the settings file: "10" for a value below 10, "50"
// above 50, else the line as it is; fallback when the line's number is too large to read.
QString MarginBoxText(QStringView fileLine, const QString& fallback);

}  // namespace tavlo
