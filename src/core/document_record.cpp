/*
 * Turns a Document into a flat map of named text fields for a recovery record and back, and judges
 * what a recorded file has become on disk. RecoveryFieldsOf always writes path, caption, encoding
 * and delimiter, but writes the file style only when it came from a file and the identity only
 * when it exists. RecordedDocumentOf reads them back, each missing or damaged field falling back
 * to a new sheet's value instead of failing. RecordedPath normalizes paths both when a record is
 * written and when one is restored; CheckRecordedFile and RecordedFileNote feed
 * Document::Restored.
 */
#include "core/document_record.h"

#include "core/file_format_names.h"
#include "core/sheet_limits.h"

#include <QDir>
#include <QFileInfo>

namespace tavlo {
namespace {

// The field names, in the record and in this file alone.
constexpr char kPath[] = "path";
constexpr char kCaption[] = "caption";
constexpr char kEncoding[] = "encoding";
constexpr char kDelimiter[] = "delimiter";
constexpr char kStyleEncoding[] = "style-encoding";
constexpr char kStyleDelimiter[] = "style-delimiter";
constexpr char kStyleLineEnd[] = "style-line-end";
constexpr char kStyleFinalLineEnd[] = "style-final-line-end";
constexpr char kStyleFieldCount[] = "style-field-count";
constexpr char kStyleAllQuoted[] = "style-all-quoted";
constexpr char kStyleOddLastByte[] = "style-odd-last-byte";
// The four identity fields are written together or not at all, and identityFrom uses them only
// when all four parse.
constexpr char kFileSize[] = "file-size";
constexpr char kFileModifiedNs[] = "file-modified-ns";
constexpr char kFileInode[] = "file-inode";
constexpr char kFileDevice[] = "file-device";

// A missing key reads as a null string, parsed below exactly like a field that is present but not
// a number.
QString field(const RecoveryFields& fields, const char* key) {
  const auto found = fields.find(QString::fromLatin1(key));
  return found == fields.end() ? QString() : found->second;
}

// Overwrites any value already under key.
void put(RecoveryFields& fields, const char* key, const QString& value) {
  fields[QString::fromLatin1(key)] = value;
}

template <typename Number>
void put(RecoveryFields& fields, const char* key, Number value) {
  put(fields, key, QString::number(value));
}

// A record from before delimiters were kept, or a damaged one, means the comma.
char16_t delimiterFrom(const QString& number) {
  // Only tab, semicolon and pipe are read back; any other value, including unparsable text that
  // toUShort turns into 0, gives the comma.
  const ushort code = number.toUShort();
  return code == u'\t' || code == u';' || code == u'|' ? static_cast<char16_t>(code) : u',';
}

TextEncoding encodingFrom(const QString& key) {
  // An unknown key falls back to Cp932, the same default as DocumentFile.
  return EncodingOfKey(key).value_or(TextEncoding::Cp932);
}

FileIdentity identityFrom(const RecoveryFields& fields) {
  FileIdentity identity;
  bool size = false, modified = false, inode = false, device = false;
  identity.size = field(fields, kFileSize).toLongLong(&size);
  identity.modifiedNs = field(fields, kFileModifiedNs).toLongLong(&modified);
  identity.inode = field(fields, kFileInode).toULongLong(&inode);
  identity.device = field(fields, kFileDevice).toULongLong(&device);
  // A record holding only some of the four numbers yields a default identity, so the recorded file
  // is treated as unknown.
  identity.exists = size && modified && inode && device;
  return identity.exists ? identity : FileIdentity{};
}

// The file's style as a whole; a record without it (or a damaged one) means the standard form.
FileStyle styleFrom(const RecoveryFields& fields) {
  bool lineEndRead = false, countRead = false;
  const int lineEnd = field(fields, kStyleLineEnd).toInt(&lineEndRead);
  const int fieldCount = field(fields, kStyleFieldCount).toInt(&countRead);
  // Line end and field count must both parse and be in range, or the whole style is dropped: a
  // field count above kMaxDataCols, or a line end of -1, gives the standard FileStyle().
  if (!lineEndRead || !countRead || lineEnd < 0 || lineEnd > static_cast<int>(LineEnd::Cr) ||
      fieldCount < 0 || fieldCount > kMaxDataCols)
    return FileStyle();
  FileStyle style;
  style.fromFile = true;
  style.encoding = encodingFrom(field(fields, kStyleEncoding));
  style.delimiter = delimiterFrom(field(fields, kStyleDelimiter));
  style.lineEnd = static_cast<LineEnd>(lineEnd);
  // Only an explicit "0" means no final line end; a missing field reads as having one.
  style.finalLineEnd = field(fields, kStyleFinalLineEnd) != u"0";
  style.fieldCount = fieldCount;
  // Only an explicit "1" turns on all-quoted.
  style.allQuoted = field(fields, kStyleAllQuoted) == u"1";
  bool oddByteRead = false;
  const int oddLastByte = field(fields, kStyleOddLastByte).toInt(&oddByteRead);
  // An odd last byte that does not parse or lies outside 0-255 stays unset, while the rest of the
  // style is kept.
  if (oddByteRead && oddLastByte >= 0 && oddLastByte <= 0xFF)
    style.oddLastByte = static_cast<unsigned char>(oddLastByte);
  return style;
}

}  // namespace

RecoveryFields RecoveryFieldsOf(const Document& document) {
  RecoveryFields fields;
  // Absolute and without links: a later start from another folder finds the same file.
  put(fields, kPath, RecordedPath(document.currentFilePath()));
  put(fields, kCaption, document.caption());
  put(fields, kEncoding, EncodingKey(document.encoding()));
  put(fields, kDelimiter, document.delimiter());
  // How the file was written as a whole, so that a restored sheet is saved the same way; the
  // rows' own styles are not kept, and are written as rows added since.
  if (const FileStyle& style = document.fileStyle(); style.fromFile) {
    put(fields, kStyleEncoding, EncodingKey(style.encoding));
    put(fields, kStyleDelimiter, style.delimiter);
    put(fields, kStyleLineEnd, static_cast<int>(style.lineEnd));
    put(fields, kStyleFinalLineEnd, static_cast<int>(style.finalLineEnd));
    put(fields, kStyleFieldCount, style.fieldCount);
    put(fields, kStyleAllQuoted, static_cast<int>(style.allQuoted));
    // Written only when set, so its absence reads back as unset.
    if (style.oddLastByte) put(fields, kStyleOddLastByte, *style.oddLastByte);
  }
  // A document whose identity does not exist, such as an untitled sheet, writes no identity
  // fields.
  if (const FileIdentity& file = document.fileIdentity(); file.exists) {
    put(fields, kFileSize, file.size);
    put(fields, kFileModifiedNs, file.modifiedNs);
    put(fields, kFileInode, file.inode);
    put(fields, kFileDevice, file.device);
  }
  return fields;
}

RecordedDocument RecordedDocumentOf(const RecoveryFields& fields) {
  RecordedDocument recorded;
  recorded.path = field(fields, kPath);
  recorded.caption = field(fields, kCaption);
  recorded.identity = identityFrom(fields);
  recorded.encoding = encodingFrom(field(fields, kEncoding));
  recorded.delimiter = delimiterFrom(field(fields, kDelimiter));
  recorded.style = styleFrom(fields);
  return recorded;
}

QString RecordedPath(const QString& path) {
  // An untitled sheet's empty path stays empty, so the record keeps no path.
  if (path.isEmpty()) return {};
  const QFileInfo info(path);
  // canonicalFilePath resolves links, "." and ".." for an existing file and is empty for a missing
  // one.
  if (QString canonical = info.canonicalFilePath(); !canonical.isEmpty()) return canonical;
  // For a missing file its folder is resolved instead: /tmp/../home/u/gone.csv, with /home/u
  // present, becomes /home/u/gone.csv.
  const QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
  // With the folder gone too, cleanPath still removes "." and ".." but cannot resolve links.
  return folder.isEmpty() ? QDir::cleanPath(info.absoluteFilePath())
                          : folder + u'/' + info.fileName();
}

RecordedFile CheckRecordedFile(const QString& recordedPath, const FileIdentity& recorded) {
  // A relative path, from an older record, or a record without identity leaves nothing to compare.
  if (recordedPath.isEmpty() || QDir::isRelativePath(recordedPath) || !recorded.exists)
    return RecordedFile::Unknown;
  const FileIdentity now = IdentityOf(recordedPath);
  if (!now.exists) return RecordedFile::Missing;
  // Device and inode decide whether it is the same file; only then does the full comparison tell
  // Same from Changed.
  if (now.device != recorded.device || now.inode != recorded.inode) return RecordedFile::Other;
  return now == recorded ? RecordedFile::Same : RecordedFile::Changed;
}

QString RecordedFileNote(RecordedFile file) {
  switch (file) {
    case RecordedFile::Same:
      // Same needs no note; Restored builds its message only for a non-empty path whose check gave
      // Other, Missing or Unknown.
      return {};
    case RecordedFile::Changed:
      return QStringLiteral("その後、他のプログラムによって変更されています");
    case RecordedFile::Other:
      return QStringLiteral("別のファイルに置き換えられています");
    case RecordedFile::Missing:
      return QStringLiteral("見つかりません");
    case RecordedFile::Unknown:
      return QStringLiteral("同じファイルか確かめられません");
  }
  // Reached only for a value outside the listed enumerators.
  return {};
}

}  // namespace tavlo
