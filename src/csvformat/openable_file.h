// Which files the program opens as delimited text when they are handed over by name (the
// command line, a file dropped on the window): the extensions the Open dialog lists.
#pragma once

#include <QStringView>

#include <array>

namespace tavlo {

// In the order the Open dialog lists them.
inline constexpr std::array<QStringView, 4> kOpenableExtensions = {u".csv", u".tsv", u".tab",
                                                                   u".txt"};

// Whether the file name ends in one of kOpenableExtensions, in any letter case.
bool IsOpenableFileName(QStringView path);

}  // namespace tavlo
