/*
 * Maps a built-in number format id to its format code through one switch. Several ids share the
 * same code, and any id without a case gives the empty text.
 */
#include "workbook/builtin_number_formats.h"

namespace tavlo {

QString BuiltinFormatCode(int id) {
  switch (id) {
    // Ids 1 to 22 run in order; 23 to 26 have no case and fall to the empty text.
    case 1:
      return QStringLiteral("0");
    case 2:
      return QStringLiteral("0.00");
    case 3:
      return QStringLiteral("#,##0");
    case 4:
      return QStringLiteral("#,##0.00");
    case 5:
      // In the literal, \\- puts a backslash before the minus, which in a format code shows the
      // minus as it is; \" quotes the currency sign.
      return QStringLiteral("\"¥\"#,##0;\"¥\"\\-#,##0");
    case 6:
      return QStringLiteral("\"¥\"#,##0;[Red]\"¥\"\\-#,##0");
    case 7:
      return QStringLiteral("\"¥\"#,##0.00;\"¥\"\\-#,##0.00");
    case 8:
      return QStringLiteral("\"¥\"#,##0.00;[Red]\"¥\"\\-#,##0.00");
    case 9:
      return QStringLiteral("0%");
    case 10:
      return QStringLiteral("0.00%");
    case 11:
      return QStringLiteral("0.00E+00");
    case 12:
      return QStringLiteral("# ?/?");
    case 13:
      return QStringLiteral("# ?\?/??");
    case 14:
      return QStringLiteral("yyyy/mm/dd");
    case 15:
      return QStringLiteral("d-mmm-yy");
    case 16:
      return QStringLiteral("d-mmm");
    case 17:
      return QStringLiteral("mmm-yy");
    case 18:
      return QStringLiteral("h:mm AM/PM");
    case 19:
      return QStringLiteral("h:mm:ss AM/PM");
    case 20:
      return QStringLiteral("h:mm");
    case 21:
      return QStringLiteral("h:mm:ss");
    case 22:
      return QStringLiteral("yyyy/mm/dd h:mm");
    // Ids 27, 36, 50 and 57 give one era date code; 28, 29, 51, 54 and 58 share another.
    case 27:
    case 36:
    case 50:
    case 57:
      return QStringLiteral("[$-411]ge.m.d");
    case 28:
    case 29:
    case 51:
    case 54:
    case 58:
      return QStringLiteral("[$-411]ggge\"年\"m\"月\"d\"日\"");
    case 30:
      return QStringLiteral("m/d/yy");
    case 31:
      return QStringLiteral("yyyy\"年\"m\"月\"d\"日\"");
    case 32:
      return QStringLiteral("h\"時\"mm\"分\"");
    case 33:
      return QStringLiteral("h\"時\"mm\"分\"ss\"秒\"");
    case 34:
    case 52:
    case 55:
      return QStringLiteral("yyyy\"年\"m\"月\"");
    case 35:
    case 53:
    case 56:
      return QStringLiteral("m\"月\"d\"日\"");
    case 37:
      return QStringLiteral("#,##0 ;(#,##0)");
    case 38:
      return QStringLiteral("#,##0 ;[Red](#,##0)");
    case 39:
      return QStringLiteral("#,##0.00;(#,##0.00)");
    case 40:
      return QStringLiteral("#,##0.00;[Red](#,##0.00)");
    case 41:
      // Four sections: positive, negative, zero (shown as "-") and text. _ leaves the width of the
      // next character, and * repeats the next character to fill the cell.
      return QStringLiteral("_ * #,##0_ ;_ * \\-#,##0_ ;_ * \"-\"_ ;_ @_ ");
    case 42:
      return QStringLiteral("_ \"¥\"* #,##0_ ;_ \"¥\"* \\-#,##0_ ;_ \"¥\"* \"-\"_ ;_ @_ ");
    case 43:
      return QStringLiteral("_ * #,##0.00_ ;_ * \\-#,##0.00_ ;_ * \"-\"?\?_ ;_ @_ ");
    case 44:
      return QStringLiteral("_ \"¥\"* #,##0.00_ ;_ \"¥\"* \\-#,##0.00_ ;_ \"¥\"* \"-\"?\?_ ;_ @_ ");
    case 45:
      return QStringLiteral("mm:ss");
    case 46:
      return QStringLiteral("[h]:mm:ss");
    case 47:
      return QStringLiteral("mm:ss.0");
    case 48:
      return QStringLiteral("##0.0E+0");
    case 49:
      return QStringLiteral("@");
    // Reached for id 0 (General), ids 23 to 26, negative ids and any id above 58.
    default:
      return {};
  }
}

}  // namespace tavlo
