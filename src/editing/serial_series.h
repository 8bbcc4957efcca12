// The numeric series the 連番 badge continues, decided without any display: the anchor's
// number, the step to the second cell of the pair, the unit written after the anchor's
// number, and the text each cell of the series receives.
//
// Each value is written in the general format (0.5 and 1 go on 1.5, 2), keeping only the
// padding one of the pair's cells shows: leading zeros (01月 goes on 02月 … 12月, 001 goes on
// 002) and trailing zeros (1.50 and 2 go on 2.50, 3.00), and an explicit + kept before
// positive values (+5, +6, +7). The unit is the text after the whole number as written.
#pragma once

#include <QString>
#include <QStringView>

#include <optional>

namespace tavlo {

class SerialSeries {
 public:
  // The series started by the pair of cell texts, anchor first. nullopt when a number does
  // not fit a double or the step between them does not; a step of 0 is a series (the badge
  // decides not to offer it).
  static std::optional<SerialSeries> FromPair(QStringView anchor, QStringView second);

  double base() const { return base_; }
  double step() const { return step_; }
  // The anchor's text after its whole leading number as written: "3月" gives "月", "01月"
  // gives "月", "12.50kg" gives "kg", "abc" (no number) gives "abc".
  const QString& suffix() const { return suffix_; }

  // base + k × step; nullopt when it does not fit a double.
  std::optional<double> value(long long k) const;
  // What the badge shows k steps from the anchor: the value alone, with no unit and no month
  // wrap.
  std::optional<QString> caption(long long k) const;
  // The text written k steps from the anchor: the value followed by the unit, or for the unit
  // "月" the month 1 to 12 the series has reached, counting on from 12 to 1 and back.
  std::optional<QString> cellText(long long k) const;

  // The padding and sign the pair's cells show, which every value of the series repeats.
  struct Form {
    int digits = 0;     // the whole part padded with zeros to this many digits (0: no padding)
    int decimals = -1;  // fixed decimals, when a cell of the pair ends in a 0 decimal; -1 for
                        // the general format
    bool plus = false;  // "+" before values above zero
  };
  const Form& form() const { return form_; }

 private:
  SerialSeries(double base, double step, QString suffix, Form form)
      : base_(base), step_(step), suffix_(std::move(suffix)), form_(form) {}
  QString formatted(double value) const;

  // Double precision throughout: product codes and dates such as 20221015 stay exact, and
  // 0.1-steps read 0.1, 0.2, 0.3.
  double base_;
  double step_;
  QString suffix_;
  Form form_;
};

// The month a month series shows for m = base − 1 + k × step: m rounded to an integer (halves
// to the even neighbour), taken modulo 12 in 0 to 11 also when negative, plus 1. Exact for
// every finite m; nullopt for an infinite or NaN m.
std::optional<int> SerialMonth(double m);

}  // namespace tavlo
