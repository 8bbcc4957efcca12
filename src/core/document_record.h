// What a recovery record keeps of a document, and the names of its fields: written and read
// here alone, so that the two can never disagree.
#pragma once

#include "core/document.h"
#include "core/file_identity.h"
#include "core/file_style.h"
#include "core/text_codec.h"

#include <QString>

#include <map>

namespace tavlo {

// A record's fields, by name; unknown ones are kept, so that later versions can add to them.
using RecoveryFields = std::map<QString, QString>;

struct RecordedDocument {
  QString path;  // absolute and without links (RecordedPath); relative in older records
  QString caption;
  FileIdentity identity;  // exists false when the record kept none
  TextEncoding encoding = TextEncoding::Cp932;
  char16_t delimiter = u',';
  FileStyle style;  // the standard form when the record kept none
};

// The fields to record for document.
RecoveryFields RecoveryFieldsOf(const Document& document);
// What fields recorded; a missing or damaged field reads as what a new sheet has.
RecordedDocument RecordedDocumentOf(const RecoveryFields& fields);

// The path a record keeps for a file: absolute, without links, "." or "..", so that it names
// the same file whatever folder the program is started from later. A file that no longer
// exists keeps its folder's real path and its name.
QString RecordedPath(const QString& path);

// The file a record names, as it is now against what the record says it was.
enum class RecordedFile {
  Same,     // that file (device and inode), as it was (size and time)
  Changed,  // that file, written since
  Other,    // another file under that name
  Missing,  // nothing under that name
  Unknown,  // the record cannot tell: a relative path (older records) or no identity kept
};
RecordedFile CheckRecordedFile(const QString& recordedPath, const FileIdentity& recorded);
// What became of the file, for the user; empty when it is still that file.
QString RecordedFileNote(RecordedFile file);

}  // namespace tavlo
