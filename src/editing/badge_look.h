// How the two badges on the sheet look and sit: a dark grey box exactly the size of its light
// yellow label, hanging from a cell's bottom-right corner.
#pragma once

#include <QPoint>

class QFrame;
class QLabel;

namespace tavlo {

class GridControl;

// Gives the box and its label the badge's look, the label at the box's top-left corner.
void StyleBadge(QFrame& picture, QLabel& label);

// Sizes the label to its text and the box to the label.
void FitBadge(QFrame& picture, QLabel& label);

// Where the box's top-left corner goes, in its parent's coordinates, to lie on the
// bottom-right corner of a cell as the grid is scrolled now. Throws GridError for a cell
// outside the grid.
QPoint BadgeCorner(const QFrame& picture, const GridControl& grid, int row, int col);

}  // namespace tavlo
