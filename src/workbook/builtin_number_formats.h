// The number formats workbooks name by id alone (.xlsx numFmtId, .xls XF records without a
// FORMAT record of their own), as a Japanese system shows them.
#pragma once

#include <QString>

namespace tavlo {

// The format code of a built-in id; empty for General and for ids no format is known for.
// The system's short date (14, 22) is yyyy/mm/dd.
QString BuiltinFormatCode(int id);

}  // namespace tavlo
