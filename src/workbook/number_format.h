// A spreadsheet number format code ("#,##0.00", "yyyy/mm/dd", "0.0%;[Red]-0.0%") compiled once
// into its sections, then applied to as many values as use it: the text a spreadsheet shows
// for a number. Understood: up to four sections (positive; negative; zero; text) and bracketed
// conditions; literals ("quoted", \x, _x as a space, other characters as they are); the
// placeholders 0 # ? with the decimal point, grouping and scaling commas and percent;
// scientific E+ E-; fractions (# ?/?, ?/8); the text placeholder @; General with 15
// significant digits; dates and times (y m d h s, AM/PM, A/P, elapsed [h] [m] [s], fractions
// of a second, month and weekday names, Japanese weekdays aaa and eras g e). Colours, fills
// and locale tags are ignored; [$X-411] shows X. A code it cannot read is General.
#pragma once

#include <QString>
#include <QStringView>

#include <memory>

namespace tavlo {

class NumberFormat {
 public:
  // General.
  NumberFormat() = default;
  static NumberFormat Parse(QStringView code);

  bool isGeneral() const { return !compiled_; }
  // Whether text cells show anything but their own text.
  bool formatsText() const;
  // Serial day numbers count from 1900 (or from 1904 when date1904); the 1900 system keeps its
  // fictitious 29 February 1900 as day 60.
  QString format(double value, bool date1904 = false) const;
  QString formatText(QStringView text) const;

  struct Compiled;

 private:
  std::shared_ptr<const Compiled> compiled_;
};

// General: at most 15 significant digits, plain from 1E-9 up to below 1E+16, otherwise
// "1.5E+20"; "0" for either zero.
QString GeneralNumberText(double value);

}  // namespace tavlo
