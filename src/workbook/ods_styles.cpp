/*
 * Turns the data styles of an OpenDocument styles part into number format codes, one XML token at
 * a time. When a data style element opens, feed starts a DataStyle, startDataElement appends each
 * child's piece of code, and the closing tag files it under its style name. Cell styles are
 * recorded with their data style and parent, and table styles whose table-properties say display
 * false are marked hidden. formatOfCellStyle walks the parent chain to a data style, expands its
 * maps into sections with fullCode and caches the parsed NumberFormat per cell style. All style
 * parts must therefore be fed before any format is asked for.
 */
#include "workbook/ods_styles.h"

#include "workbook/xml_part_reader.h"

#include <algorithm>

namespace tavlo {

namespace {

constexpr QStringView kNumberNs = u"opendocument:xmlns:datastyle:1.0";
constexpr QStringView kStyleNs = u"opendocument:xmlns:style:1.0";
constexpr QStringView kTableNs = u"opendocument:xmlns:table:1.0";
// Caps each map and set and the format cache; styles past the cap are dropped.
constexpr std::size_t kMaxStyles = 100'000;
// Upper bound for every digit count read through intAttribute, so a huge attribute value cannot
// build a huge code.
constexpr int kMaxDigits = 30;

bool isDataStyle(QStringView name) {
  return name == u"number-style" || name == u"currency-style" || name == u"percentage-style" ||
         name == u"date-style" || name == u"time-style" || name == u"boolean-style" ||
         name == u"text-style";
}

QStringView numberAttribute(const XmlPartReader& xml, QStringView name) {
  return xml.namespacedAttribute(kNumberNs, name);
}

// Returns absent when the attribute is missing or not an integer; a negative value clamps to 0 and
// a large one to kMaxDigits, so "99" gives 30.
int intAttribute(const XmlPartReader& xml, QStringView name, int absent) {
  const QStringView text = numberAttribute(xml, name);
  if (text.isEmpty()) return absent;
  bool ok = false;
  const int n = text.toInt(&ok);
  return ok ? std::clamp(n, 0, kMaxDigits) : absent;
}

bool isLong(const XmlPartReader& xml) {
  return numberAttribute(xml, u"style") == u"long";
}

// A literal, quoted so that no character of it is read as a placeholder.
QString quoted(QStringView text) {
  // Each run of other characters is wrapped in double quotes and each double quote goes out as a
  // backslash escape between them, so the text a"b becomes "a"\""b".
  if (text.isEmpty()) return {};
  QString out;
  QString run;
  for (const QChar ch : text) {
    if (ch == u'"') {
      if (!run.isEmpty()) out += u'"' + run + u'"';
      run.clear();
      out += QStringLiteral("\\\"");
    } else {
      run += ch;
    }
  }
  if (!run.isEmpty()) out += u'"' + run + u'"';
  return out;
}

// "value()>=0" as a bracketed condition ("[>=0]"); empty when it is no comparison with a number.
QString bracketCondition(QStringView condition) {
  // Spaces are removed first, so "value() >= 0" reads like "value()>=0".
  const QString text = condition.toString().remove(u' ');
  if (!text.startsWith(u"value()")) return {};
  // 7 is the length of "value()"; rest holds the operator and then the number.
  const QString rest = text.mid(7);
  qsizetype opLength = 0;
  while (opLength < rest.size() && QStringView(u"<>=!").contains(rest[opLength])) ++opLength;
  QString op = rest.left(opLength);
  // Format codes spell not-equal as <>.
  if (op == u"!=") op = QStringLiteral("<>");
  if (op.isEmpty()) return {};
  bool ok = false;
  // The number is only checked to parse; its own text is kept, so value()<-1.5 gives [<-1.5].
  rest.mid(opLength).toDouble(&ok);
  if (!ok) return {};
  return u'[' + op + rest.mid(opLength) + u']';
}

}  // namespace

// Start tags open data styles, cell styles and table properties, text tokens are kept only inside
// a text element, and end tags close what the data style being read has open.
void OdsStyles::feed(const XmlPartReader& xml) {
  const QStringView name = xml.name();
  if (xml.isStart()) {
    if (isDataStyle(name)) {
      inDataStyle_ = true;
      // Held until the closing tag files building_ under this name.
      name_ = xml.namespacedAttribute(kStyleNs, u"name").toString();
      building_ = DataStyle{};
      building_.boolean = name == u"boolean-style";
      building_.percentage = name == u"percentage-style";
      // Japanese switches day-of-week to the aaa/aaaa codes below.
      japanese_ = numberAttribute(xml, u"language") == u"ja";
      // A time style that does not truncate on overflow shows elapsed hours, written as [h] by the
      // hours element.
      elapsedHours_ =
          name == u"time-style" && numberAttribute(xml, u"truncate-on-overflow") == u"false";
    } else if (inDataStyle_) {
      startDataElement(xml);
    } else if (name == u"style") {
      // Kept for every style, not just cell styles, so a table-properties child can name the table
      // style it sits in.
      styleName_ = xml.namespacedAttribute(kStyleNs, u"name").toString();
      const QStringView family = xml.namespacedAttribute(kStyleNs, u"family");
      // Parents are followed later by dataStyleOf, so a parent may be fed after its child; a name
      // seen again overwrites.
      if (family == u"table-cell" && cellStyles_.size() < kMaxStyles) {
        cellStyles_[styleName_] = {
            xml.namespacedAttribute(kStyleNs, u"data-style-name").toString(),
            xml.namespacedAttribute(kStyleNs, u"parent-style-name").toString()};
      }
    } else if (name == u"table-properties") {
      if (xml.namespacedAttribute(kTableNs, u"display") == u"false" &&
          hiddenTables_.size() < kMaxStyles)
        hiddenTables_.insert(styleName_);
    }
    return;
  }
  if (xml.isText()) {
    if (inText_) text_ += xml.text();
    return;
  }
  // Closing tags outside a data style need nothing.
  if (!xml.isEnd() || !inDataStyle_) return;
  if (isDataStyle(name)) {
    inDataStyle_ = false;
    // A data style whose name was already seen replaces the earlier one.
    if (dataStyles_.size() < kMaxStyles) dataStyles_[name_] = std::move(building_);
  } else if (name == u"text" || name == u"currency-symbol") {
    if (building_.percentage && name == u"text") {
      // The per cent sign of a percentage style is the one that multiplies by 100.
      const QStringList parts = text_.split(u'%');
      for (qsizetype i = 0; i < parts.size(); ++i) {
        if (i > 0) building_.code += u'%';
        building_.code += quoted(parts[i]);
      }
    } else {
      building_.code += quoted(text_);
    }
    inText_ = false;
  } else if (name == u"embedded-text") {
    // At most 64 embedded texts are kept per number; more are dropped.
    if (inEmbedded_ && embedded_.size() < 64) embedded_.emplace_back(embeddedPosition_, text_);
    inEmbedded_ = false;
    inText_ = false;
  } else if (name == u"number" && inNumber_) {
    inNumber_ = false;
    QString integer = integerPart_;
    // Embedded texts go in at their digit position, counted from the decimal point.
    std::sort(embedded_.begin(), embedded_.end(),
              [](const auto& a, const auto& b) { return a.first > b.first; });
    for (const auto& [position, text] : embedded_) {
      qsizetype digits = 0, at = integer.size();
      // Counts only 0 and # placeholders from the end: for #,##0 with position 2 the walk passes 0
      // and #, stopping at index 3, giving #,#"-"#0 for the text -.
      while (at > 0 && digits < position) {
        --at;
        if (integer[at] == u'0' || integer[at] == u'#') ++digits;
      }
      // A position past the digits there are prepends # placeholders until it is reached, and the
      // text goes at the very front.
      while (digits < position) {
        integer.prepend(u'#');
        ++digits;
        at = 0;
      }
      integer.insert(at, quoted(text));
    }
    // Each trailing comma scales the shown value down by a thousand, counted from display-factor.
    building_.code += integer + QString(scaleCommas_, u',') + decimalPart_;
  }
}

// Maps one child element of the data style being read to its piece of format code, appended to
// building_.code.
void OdsStyles::startDataElement(const XmlPartReader& xml) {
  const QStringView name = xml.name();
  QString& code = building_.code;
  if (name == u"text" || name == u"currency-symbol") {
    inText_ = true;
    text_.clear();
  } else if (name == u"embedded-text") {
    inEmbedded_ = true;
    inText_ = true;
    text_.clear();
    embeddedPosition_ = intAttribute(xml, u"position", 0);
  } else if (name == u"number") {
    const int decimals = intAttribute(xml, u"decimal-places", -1);
    // Defaults to decimal-places, so with no minimum every decimal shows as 0.
    const int minDecimals = intAttribute(xml, u"min-decimal-places", decimals);
    const int minInteger = intAttribute(xml, u"min-integer-digits", 0);
    const bool grouping = numberAttribute(xml, u"grouping") == u"true";
    // A number element with no decimal places and no minimum integer digits is written as General.
    if (decimals < 0 && minDecimals < 0 && numberAttribute(xml, u"min-integer-digits").isEmpty()) {
      code += QStringLiteral("General");
      return;
    }
    inNumber_ = true;
    embedded_.clear();
    // Three minimum integer digits give 000; none gives #.
    integerPart_ = minInteger > 0 ? QString(minInteger, u'0') : QStringLiteral("#");
    // With grouping, three minimum digits give #,##000 and none gives #,###.
    if (grouping)
      integerPart_ =
          QStringLiteral("#,##") +
          (minInteger > 0 ? integerPart_.right(std::max(minInteger, 1)) : QStringLiteral("#"));
    decimalPart_.clear();
    // Decimal places 3 with minimum 1 give .0##; 0 decimal places give no decimal part.
    if (decimals > 0) {
      decimalPart_ = u'.' + QString(std::min(minDecimals, decimals), u'0') +
                     QString(std::max(decimals - minDecimals, 0), u'#');
    }
    scaleCommas_ = 0;
    const QStringView factor = numberAttribute(xml, u"display-factor");
    // A display factor of 1000000 gives two commas, at most four; an absent factor reads as 0 and
    // gives none.
    for (double f = factor.toDouble(); f >= 1000 && scaleCommas_ < 4; f /= 1000) ++scaleCommas_;
  } else if (name == u"scientific-number") {
    const int decimals = intAttribute(xml, u"decimal-places", 2);
    const int minInteger = std::max(intAttribute(xml, u"min-integer-digits", 1), 1);
    const int exponentDigits = std::max(intAttribute(xml, u"min-exponent-digits", 2), 1);
    const int interval = intAttribute(xml, u"exponent-interval", 1);
    QString integer = QString(minInteger, u'0');
    // An exponent interval above the minimum integer digits adds # placeholders ahead, so interval
    // 3 with one digit gives ##0; the defaults give 0.00E+00.
    if (interval > minInteger) integer.prepend(QString(interval - minInteger, u'#'));
    code += integer + (decimals > 0 ? u'.' + QString(decimals, u'0') : QString()) +
            QStringLiteral("E+") + QString(exponentDigits, u'0');
  } else if (name == u"fraction") {
    // When min-integer-digits is present a whole-number part and a space come first, # when it is
    // 0.
    const QStringView integer = numberAttribute(xml, u"min-integer-digits");
    if (!integer.isEmpty())
      code += (integer.toInt() > 0 ? QStringLiteral("0") : QStringLiteral("#")) + u' ';
    code += QString(std::max(intAttribute(xml, u"min-numerator-digits", 1), 1), u'?') + u'/';
    const int fixed = intAttribute(xml, u"denominator-value", 0);
    // A fixed denominator is written as its digits, as in ?/8.
    if (fixed > 0) {
      code += QString::number(fixed);
    } else {
      const QStringView maximum = numberAttribute(xml, u"max-denominator-value");
      const int digits = maximum.isEmpty() ? intAttribute(xml, u"min-denominator-digits", 1)
                                           : static_cast<int>(maximum.size());
      code += QString(std::clamp(digits, 1, 7), u'?');
    }
  } else if (name == u"text-content") {
    code += u'@';
  } else if (name == u"year") {
    if (numberAttribute(xml, u"calendar") == u"gengou")
      code += isLong(xml) ? QStringLiteral("ee") : QStringLiteral("e");
    else
      code += isLong(xml) ? QStringLiteral("yyyy") : QStringLiteral("yy");
  } else if (name == u"era") {
    code += isLong(xml) ? QStringLiteral("ggg") : QStringLiteral("g");
  } else if (name == u"month") {
    if (numberAttribute(xml, u"textual") == u"true")
      code += isLong(xml) ? QStringLiteral("mmmm") : QStringLiteral("mmm");
    else
      code += isLong(xml) ? QStringLiteral("mm") : QStringLiteral("m");
  } else if (name == u"day") {
    code += isLong(xml) ? QStringLiteral("dd") : QStringLiteral("d");
  } else if (name == u"day-of-week") {
    const bool japanese = japanese_ || numberAttribute(xml, u"calendar") == u"gengou";
    code += japanese ? (isLong(xml) ? QStringLiteral("aaaa") : QStringLiteral("aaa"))
                     : (isLong(xml) ? QStringLiteral("dddd") : QStringLiteral("ddd"));
  } else if (name == u"hours") {
    const QString hours = isLong(xml) ? QStringLiteral("hh") : QStringLiteral("h");
    code += elapsedHours_ ? u'[' + hours + u']' : hours;
  } else if (name == u"minutes") {
    code += isLong(xml) ? QStringLiteral("mm") : QStringLiteral("m");
  } else if (name == u"seconds") {
    code += isLong(xml) ? QStringLiteral("ss") : QStringLiteral("s");
    const int decimals = intAttribute(xml, u"decimal-places", 0);
    // Fractions of a second show at most three decimals.
    if (decimals > 0) code += u'.' + QString(std::min(decimals, 3), u'0');
  } else if (name == u"am-pm") {
    code += QStringLiteral("AM/PM");
  } else if (name == u"map") {
    // Applied styles are looked up only in fullCode, so they may be fed after the style that maps
    // to them.
    building_.maps.emplace_back(xml.namespacedAttribute(kStyleNs, u"condition").toString(),
                                xml.namespacedAttribute(kStyleNs, u"apply-style-name").toString());
  }
}

// Empty for an unknown name; maps followed more than two deep give empty too, which also ends a
// style mapping to itself.
QString OdsStyles::fullCode(const QString& dataStyle, int depth) const {
  const auto found = dataStyles_.find(dataStyle);
  if (found == dataStyles_.end() || depth > 2) return {};
  const DataStyle& style = found->second;
  const QString own = style.code.isEmpty() ? QStringLiteral("General") : style.code;
  if (style.maps.empty()) return own;
  QStringList conditions, codes;
  for (const auto& [condition, applied] : style.maps) {
    conditions << bracketCondition(condition);
    const QString code = fullCode(applied, depth + 1);
    codes << (code.isEmpty() ? QStringLiteral("General") : code);
  }
  // The usual shapes are the usual sections: positive;negative and positive;negative;zero.
  if (conditions.size() == 1 && conditions[0] == u"[>=0]") return codes[0] + u';' + own;
  if (conditions.size() == 2 && conditions[0] == u"[>0]" && conditions[1] == u"[<0]")
    return codes[0] + u';' + codes[1] + u';' + own;
  QString code;
  // Any other shape keeps at most two maps, each condition bracketed before its code, with the own
  // code last; a condition bracketCondition cannot read leaves its code without one.
  for (qsizetype i = 0; i < codes.size() && i < 2; ++i) code += conditions[i] + codes[i] + u';';
  return code + own;
}

QString OdsStyles::dataStyleOf(const QString& cellStyle) const {
  QString style = cellStyle;
  // At most 8 parents deep; an unknown style in the chain, or none naming a data style, gives
  // empty.
  for (int depth = 0; depth < 8 && !style.isEmpty(); ++depth) {
    const auto found = cellStyles_.find(style);
    if (found == cellStyles_.end()) return {};
    if (!found->second.dataStyle.isEmpty()) return found->second.dataStyle;
    style = found->second.parent;
  }
  return {};
}

QString OdsStyles::codeOfDataStyle(const QString& dataStyle) const {
  const QString code = fullCode(dataStyle, 0);
  return code == u"General" ? QString() : code;
}

const NumberFormat& OdsStyles::formatOfCellStyle(const QString& cellStyle) {
  // Returned for an empty name and once the cache is full; references into formats_ stay valid as
  // it grows, since std::map does not move its elements.
  static const NumberFormat general;
  if (cellStyle.isEmpty()) return general;
  auto found = formats_.find(cellStyle);
  if (found == formats_.end()) {
    if (formats_.size() >= kMaxStyles) return general;
    found =
        formats_.emplace(cellStyle, NumberFormat::Parse(codeOfDataStyle(dataStyleOf(cellStyle))))
            .first;
  }
  return found->second;
}

bool OdsStyles::isBooleanCellStyle(const QString& cellStyle) {
  // Goes through the same parent chain, uncached.
  const auto found = dataStyles_.find(dataStyleOf(cellStyle));
  return found != dataStyles_.end() && found->second.boolean;
}

}  // namespace tavlo
