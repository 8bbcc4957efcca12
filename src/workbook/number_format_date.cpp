/*
 * Renders a date or time section of a number format. The serial value is rounded once to the
 * section's finest fraction of a second, then split into whole days and a time of day. The day
 * count becomes a civil date under the 1900 or 1904 system, and each token appends its field to
 * the output. Month, weekday and era texts come from fixed tables.
 */
#include "workbook/number_format_code.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace tavlo::number_format {

namespace {

// 9999-12-31 in the 1900 system; later serials are no dates.
constexpr double kLastSerial = 2958465.0;

// The defaults are what serialDate returns for day 0 in the 1900 system, which shows as
// 1900-01-00.
struct CivilDate {
  int year = 1900;
  int month = 1;
  int day = 0;
  int weekday = 0;  // 0 Sunday
};

// Days from 1970-01-01 to a date, and back (proleptic Gregorian).
std::int64_t daysFromCivil(std::int64_t y, int m, int d) {
  y -= m <= 2;
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const std::int64_t yoe = y - era * 400;
  const std::int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

// The inverse of daysFromCivil. weekday is left at 0, so callers set it themselves.
CivilDate civilFromDays(std::int64_t z) {
  z += 719468;
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const std::int64_t doe = z - era * 146097;
  const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const std::int64_t mp = (5 * doy + 2) / 153;
  CivilDate date;
  date.day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  date.month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  date.year = static_cast<int>(yoe + era * 400 + (date.month <= 2));
  return date;
}

// In the 1904 system day 0 is 1904-01-01 and gets weekday 5. In the 1900 system day 1 is weekday
// 0, Sunday. days is never negative here, so % gives 0 to 6.
CivilDate serialDate(std::int64_t days, bool date1904) {
  CivilDate date;
  if (date1904) {
    date = civilFromDays(daysFromCivil(1904, 1, 1) + days);
    date.weekday = static_cast<int>((days + 5) % 7);
    return date;
  }
  date.weekday = static_cast<int>((days + 6) % 7);
  if (days == 0) return date;  // 1900-01-00, as the 1900 system shows day 0
  // Day 60 is the 29 February 1900 that no calendar has, so it is set by hand.
  if (days == 60) {
    date.month = 2;
    date.day = 29;
    return date;
  }
  const int weekday = date.weekday;
  // Before day 60 the base is 1899-12-31, so day 59 is 28 February. From day 61 on, the base moves
  // back one day to skip the fictitious date: 1899-12-30 + 61 = 1 March. The weekday comes from
  // the serial count, because civilFromDays gives none.
  date = civilFromDays(daysFromCivil(1899, 12, days < 60 ? 31 : 30) + days);
  date.weekday = weekday;
  return date;
}

struct Era {
  int startYear, startMonth, startDay;
  const char16_t* letter;
  const char16_t* initial;
  const char16_t* name;
};

// Newest first, so the first era whose start is not after the date is the date's era.
constexpr Era kEras[] = {
    {2019, 5, 1, u"R", u"令", u"令和"},   {1989, 1, 8, u"H", u"平", u"平成"},
    {1926, 12, 25, u"S", u"昭", u"昭和"}, {1912, 7, 30, u"T", u"大", u"大正"},
    {1868, 1, 1, u"M", u"明", u"明治"},
};

const Era& eraOf(const CivilDate& date) {
  for (const Era& era : kEras) {
    if (std::tie(date.year, date.month, date.day) >=
        std::tie(era.startYear, era.startMonth, era.startDay))
      return era;
  }
  // Dates before the earliest start get the earliest era.
  return kEras[std::size(kEras) - 1];
}

const char16_t* const kMonthNames[] = {u"January",   u"February", u"March",    u"April",
                                       u"May",       u"June",     u"July",     u"August",
                                       u"September", u"October",  u"November", u"December"};
const char16_t* const kDayNames[] = {u"Sunday",   u"Monday", u"Tuesday", u"Wednesday",
                                     u"Thursday", u"Friday", u"Saturday"};
const char16_t* const kJapaneseDays[] = {u"日", u"月", u"火", u"水", u"木", u"金", u"土"};

}  // namespace

// Non-finite, negative and later-than-last-day values are no dates. A time of day on the last day
// still renders.
bool RenderDate(QString& out, const Section& section, double value, bool date1904) {
  if (!std::isfinite(value) || value < 0 || value >= kLastSerial + 1) return false;
  std::int64_t perSecond = 1;
  // perSecond is 10, 100 or 1000 when the section shows fractions of a second. With ticks rounded
  // once, a value just short of a minute rolls every field over together. For example, 0.5 gives
  // 43200 seconds, day 0 and hour 12.
  for (int i = 0; i < section.subSecondDigits; ++i) perSecond *= 10;
  const std::int64_t ticks = std::llround(value * 86400.0 * static_cast<double>(perSecond));
  const std::int64_t totalSeconds = ticks / perSecond;
  const std::int64_t fraction = ticks % perSecond;
  const std::int64_t days = totalSeconds / 86400;
  const std::int64_t secondOfDay = totalSeconds % 86400;
  const CivilDate date = serialDate(days, date1904);
  const std::int64_t hour = secondOfDay / 3600, minute = secondOfDay / 60 % 60,
                     second = secondOfDay % 60;
  for (const Token& token : section.tokens) {
    switch (token.kind) {
      case Kind::Literal:
        out += token.text;
        break;
      case Kind::Year:
        // y and yy show two digits; yyy and longer show four.
        if (token.width <= 2)
          AppendPadded(out, date.year % 100, 2);
        else
          AppendPadded(out, date.year, 4);
        break;
      case Kind::Month:
        AppendPadded(out, date.month, std::min(token.width, 2));
        break;
      case Kind::MonthName: {
        const QString name = QString::fromUtf16(kMonthNames[date.month - 1]);
        // mmm gives three letters, mmmm the full name, and mmmmm or longer the first letter.
        out += token.width == 3 ? name.left(3) : token.width == 4 ? name : name.left(1);
        break;
      }
      case Kind::Day:
        // d and dd give the day number; ddd gives an abbreviated name and dddd or longer the full
        // name.
        if (token.width <= 2) {
          AppendPadded(out, date.day, token.width);
        } else {
          const QString name = QString::fromUtf16(kDayNames[date.weekday]);
          out += token.width == 3 ? name.left(3) : name;
        }
        break;
      case Kind::WeekdayJa:
        out += QString::fromUtf16(kJapaneseDays[date.weekday]);
        if (token.width >= 4) out += QStringLiteral("曜日");
        break;
      case Kind::Hour: {
        std::int64_t h = hour;
        // Clock hour 0 shows as 12 and 13 as 1.
        if (section.twelveHour) h = h % 12 == 0 ? 12 : h % 12;
        AppendPadded(out, h, std::min(token.width, 2));
        break;
      }
      case Kind::Minute:
        AppendPadded(out, minute, std::min(token.width, 2));
        break;
      case Kind::Second:
        AppendPadded(out, second, std::min(token.width, 2));
        break;
      case Kind::SubSecond: {
        std::int64_t shown = fraction;
        // fraction has subSecondDigits digits, so a shorter token drops the last ones: with
        // "ss.000 ss.0", 456 shows as .4.
        for (int i = token.width; i < section.subSecondDigits; ++i) shown /= 10;
        out += u'.';
        AppendPadded(out, shown, token.width);
        break;
      }
      case Kind::ElapsedHours:
        // Elapsed counts include whole days: [h] for 1.5 gives 36.
        AppendPadded(out, totalSeconds / 3600, token.width);
        break;
      case Kind::ElapsedMinutes:
        AppendPadded(out, totalSeconds / 60, token.width);
        break;
      case Kind::ElapsedSeconds:
        AppendPadded(out, totalSeconds, token.width);
        break;
      case Kind::AmPm: {
        const bool pm = hour >= 12;
        QString marker = token.plus ? (pm ? QStringLiteral("P") : QStringLiteral("A"))
                                    : (pm ? QStringLiteral("PM") : QStringLiteral("AM"));
        out += token.lowerCase ? marker.toLower() : marker;
        break;
      }
      case Kind::Era: {
        const Era& era = eraOf(date);
        out += QString::fromUtf16(token.width == 1   ? era.letter
                                  : token.width == 2 ? era.initial
                                                     : era.name);
        break;
      }
      case Kind::EraYear: {
        const Era& era = eraOf(date);
        // The first year of an era is 1: 2019-05-01 gives 1 and 2020 gives 2.
        AppendPadded(out, date.year - era.startYear + 1, std::min(token.width, 2));
        break;
      }
      default:
        break;
    }
  }
  return true;
}

}  // namespace tavlo::number_format
