// The styles of an OpenDocument spreadsheet that change what its cells show: data styles
// (number, currency, percentage, date, time, boolean, text), rewritten as the equivalent
// number format codes, the cell styles that name them, and the tables hidden by their style.
// Fed element by element from styles.xml and the automatic styles of content.xml.
#pragma once

#include "workbook/number_format.h"

#include <QString>
#include <QStringView>

#include <map>
#include <set>
#include <vector>

namespace tavlo {

class XmlPartReader;

class OdsStyles {
 public:
  // Any start, end or text token of a styles part.
  void feed(const XmlPartReader& xml);

  // The format of a cell style (through its parents); General when it has none.
  const NumberFormat& formatOfCellStyle(const QString& cellStyle);
  bool isBooleanCellStyle(const QString& cellStyle);
  bool isHiddenTableStyle(const QString& tableStyle) const {
    return hiddenTables_.count(tableStyle) != 0;
  }
  // The format code a data style stands for; empty for General. For tests.
  QString codeOfDataStyle(const QString& dataStyle) const;

 private:
  struct DataStyle {
    QString code;
    bool boolean = false;
    bool percentage = false;
    std::vector<std::pair<QString, QString>> maps;  // condition, applied style
  };
  struct CellStyle {
    QString dataStyle;
    QString parent;
  };

  void startDataElement(const XmlPartReader& xml);
  QString dataStyleOf(const QString& cellStyle) const;
  QString fullCode(const QString& dataStyle, int depth) const;

  std::map<QString, DataStyle> dataStyles_;
  std::map<QString, CellStyle> cellStyles_;
  std::set<QString> hiddenTables_;
  std::map<QString, NumberFormat> formats_;

  // The data style being read.
  bool inDataStyle_ = false;
  QString name_;
  DataStyle building_;
  bool japanese_ = false;
  bool elapsedHours_ = false;
  QString styleName_;  // the style:style being read, for table properties
  bool inText_ = false;
  QString text_;
  // number:number being read, for embedded texts.
  bool inNumber_ = false;
  QString integerPart_;
  QString decimalPart_;
  int scaleCommas_ = 0;
  int embeddedPosition_ = -1;
  std::vector<std::pair<int, QString>> embedded_;
  bool inEmbedded_ = false;
};

}  // namespace tavlo
