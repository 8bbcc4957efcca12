// Part names inside a package and the relationship targets that point at them: relative to
// the pointing part's folder, or absolute from the package root.
#pragma once

#include <QString>

namespace tavlo {

// The folder of a part, with its trailing "/" ("xl/" for "xl/workbook.xml"; "" at the root).
QString PartFolder(const QString& part);
// The part a target names, seen from a folder: "worksheets/sheet1.xml" and
// "/xl/worksheets/sheet1.xml" from "xl/" both give "xl/worksheets/sheet1.xml". Percent escapes
// are decoded, "." and ".." steps resolved; ".." never climbs above the root.
QString ResolvePartTarget(const QString& folder, const QString& target);
// Where a part's relationships are kept: "xl/_rels/workbook.xml.rels" for "xl/workbook.xml".
QString RelationshipsPart(const QString& part);

}  // namespace tavlo
