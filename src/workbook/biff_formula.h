// Works out the text a BIFF formula gives, for the .xls files whose cached result of a text
// formula is a stale 0 with no STRING record after it (some converters write them so). Only
// the common text formulas are understood: text constants, &, CONCATENATE, UPPER, LOWER, TRIM,
// IF over comparisons of constants, and references to cells read before; anything else, or a
// result that is no text, gives nullopt and the cached result stands.
#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <functional>
#include <optional>

namespace tavlo {

// The text of a cell already read (row and column from 0); empty when there is none.
using CellTextLookup = std::function<QStringView(int row, int col)>;

// tokens: the formula's parsed expression (rgce) as stored; biff8 says how strings and
// references are laid out.
std::optional<QString> EvaluateTextFormula(QByteArrayView tokens, bool biff8,
                                           const CellTextLookup& cell);

}  // namespace tavlo
