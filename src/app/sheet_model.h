// The sheet procedures every command uses: header labels and default sizes, going home, a new
// untitled sheet, the extent of the data, and the two font lists.
#pragma once

#include "core/document.h"

#include <QString>
#include <QStringList>

namespace tavlo {

class MainWindow;

// The font-list texts (kept in undo snapshots and templates) and the sizes offered.
QStringList FontNameEntries();
QStringList FontSizeEntries();
// Maps the font-list names to installed Japanese fonts.
void InstallFontSubstitutions();

// Where the window layout puts the grid's top edge: the address box's height plus 60.
inline constexpr int kGridTopTwips = 405;

// Default sheet size from the screen, in twips, and the font-size list's number.
struct DefaultSheetSize {
  int cols = 0;
  int rows = 0;
};
DefaultSheetSize ComputeDefaultSheetSize(double screenWidthTwips, double screenHeightTwips,
                                         double fontSize, int gridTopTwips);

// keepSizes 0 resets every width and height from the font size; any other value keeps them.
void LabelHeaders(MainWindow& window, int keepSizes);
void GoHome(MainWindow& window);
// Makes the sheet now in the grid the given document: headers labelled, the cursor at A1,
// nothing to undo, the caption and the file's format shown. Every way a sheet becomes another
// document (new, opened, imported, restored) ends here.
void AdoptSheet(MainWindow& window, Document document);
// An empty sheet of the default size, untitled and unchanged.
void NewSheet(MainWindow& window);
int LastUsedCol(MainWindow& window);
int LastUsedRow(MainWindow& window);

// Click handlers of the two font lists.
void ComboFontNameClick(MainWindow& window);
void ComboFontSizeClick(MainWindow& window);

}  // namespace tavlo
