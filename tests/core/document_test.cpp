/*
 * Tests how a Document carries its file's details through recovery records, restoring, saving and
 * failed saves, and checks the shared tables of encoding choices. Each test writes real files into
 * a QTemporaryDir and builds a Document through one of its factories: Opened, Restored, Imported
 * or Untitled. It then compares what RecordedDocumentOf(RecoveryFieldsOf(...)) and the Document's
 * accessors give back. The restore test puts a different file under the same name between
 * recording and restoring, and expects the restored identity not to exist and a Save As to be
 * demanded.
 */
#include "core/document.h"
#include "core/document_record.h"
#include "core/file_format_names.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdio>

namespace tavlo {
namespace {

// ASSERT_TRUE inside a void helper returns only from this helper, so the calling test goes on
// after a failed open, though it is already marked failed.
void writeFile(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(bytes);
}

// Sets every style field away from what a new sheet shows below (Cp932, comma, not from a file). A
// field dropped on the way through a record then shows up as a mismatch instead of matching a
// default by chance.
DocumentFile fileAt(const QString& path) {
  DocumentFile file;
  file.path = path;
  file.identity = IdentityOf(path);
  file.encoding = TextEncoding::Utf16Be;
  file.delimiter = u'\t';
  file.style.fromFile = true;
  file.style.encoding = TextEncoding::Utf16Be;
  file.style.delimiter = u'\t';
  file.style.lineEnd = LineEnd::Lf;
  file.style.finalLineEnd = false;
  file.style.fieldCount = 7;
  file.style.allQuoted = true;
  file.style.oddLastByte = 0x41;
  return file;
}

TEST(DocumentTest, WhatARecordKeepsComesBackForEveryEncoding) {
  QTemporaryDir dir;
  // A non-ASCII file name checks that the path and the caption survive the record as text.
  const QString path = dir.filePath(QStringLiteral("名簿.csv"));
  writeFile(path, "a\tb\n");
  for (const TextEncoding encoding :
       {TextEncoding::Cp932, TextEncoding::Utf8, TextEncoding::Utf8Bom, TextEncoding::Utf16Le,
        TextEncoding::Utf16Be, TextEncoding::EucJp}) {
    DocumentFile file = fileAt(path);
    // Sets both the file's and the style's encoding, so both encoding fields of the record are
    // checked against the same value for each of the six encodings.
    file.encoding = file.style.encoding = encoding;
    Document document = Document::Opened(file, QStringLiteral("名簿.csv"));
    // changed() comes before recording, and the restored copy is expected to report aFlag() of 1.
    document.changed();
    const RecordedDocument recorded = RecordedDocumentOf(RecoveryFieldsOf(document));
    // The record keeps the path in the form RecordedPath gives, so the expected side goes through
    // the same function.
    EXPECT_EQ(recorded.path, RecordedPath(path));
    EXPECT_EQ(recorded.caption, QStringLiteral("名簿.csv"));
    EXPECT_EQ(recorded.identity, file.identity);
    EXPECT_EQ(recorded.encoding, encoding);
    EXPECT_EQ(recorded.delimiter, u'\t');
    EXPECT_EQ(recorded.style.encoding, encoding);
    EXPECT_EQ(recorded.style.lineEnd, LineEnd::Lf);
    EXPECT_FALSE(recorded.style.finalLineEnd);
    EXPECT_EQ(recorded.style.fieldCount, 7);
    EXPECT_TRUE(recorded.style.allQuoted);
    EXPECT_EQ(recorded.style.oddLastByte, 0x41);

    const Document restored = Document::Restored(recorded);
    EXPECT_EQ(restored.currentFilePath(), RecordedPath(path));
    EXPECT_EQ(restored.encoding(), encoding);
    EXPECT_EQ(restored.fileIdentity(), file.identity);
    EXPECT_EQ(restored.aFlag(), 1);
    // The file at the path is still the one recorded, so no Save As is demanded.
    EXPECT_FALSE(restored.mustAskWhereToSave());
  }
  // Unknown or damaged fields read as a new sheet's.
  const RecordedDocument damaged =
      RecordedDocumentOf({{QStringLiteral("encoding"), QStringLiteral("klingon")},
                          {QStringLiteral("delimiter"), QStringLiteral("x")},
                          {QStringLiteral("style-line-end"), QStringLiteral("9")},
                          {QStringLiteral("style-field-count"), QStringLiteral("1")},
                          {QStringLiteral("file-size"), QStringLiteral("12")}});
  // None of the damaged values is taken up. The encoding and delimiter read as a new sheet's, the
  // style is not marked as from a file, and a size alone gives no identity that exists.
  EXPECT_EQ(damaged.encoding, TextEncoding::Cp932);
  EXPECT_EQ(damaged.delimiter, u',');
  EXPECT_FALSE(damaged.style.fromFile);
  EXPECT_FALSE(damaged.identity.exists);
}

TEST(DocumentTest, ARestoredSheetWhoseFileChangedHandsAsksWhereToSave) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("data.csv"));
  writeFile(path, "a\n");
  Document before = Document::Opened(fileAt(path), path);
  const RecordedDocument recorded = RecordedDocumentOf(RecoveryFieldsOf(before));
  // Another file under the same name, made while the first one still holds its inode.
  writeFile(dir.filePath(QStringLiteral("other")), "b\n");
  // rename puts the new file under the name in one step, so the path is unchanged but now names a
  // different file from the one recorded.
  ASSERT_EQ(::rename(QFile::encodeName(dir.filePath(QStringLiteral("other"))).constData(),
                     QFile::encodeName(path).constData()),
            0);

  const Document restored = Document::Restored(recorded);
  EXPECT_EQ(restored.currentFilePath(), RecordedPath(path));
  EXPECT_FALSE(restored.fileIdentity().exists);
  EXPECT_TRUE(restored.mustAskWhereToSave());
  // The reason text carries the note for RecordedFile::Other, the case where the name now holds
  // another file.
  EXPECT_TRUE(restored.saveAsReason().contains(RecordedFileNote(RecordedFile::Other)));
  EXPECT_EQ(restored.aFlag(), 1);

  // Only a save vouches for it again, and the unsaved mark goes with that save alone.
  Document saved = restored;
  // Saving to the same path with a fresh identity clears the demand to ask, sets aFlag back to 0
  // and takes the new caption. saved() works on a copy because restored is const.
  saved.saved(fileAt(path), QStringLiteral("data.csv"));
  EXPECT_FALSE(saved.mustAskWhereToSave());
  EXPECT_EQ(saved.aFlag(), 0);
  EXPECT_EQ(saved.caption(), QStringLiteral("data.csv"));
  EXPECT_EQ(saved.dialogFileName(), path);
}

TEST(DocumentTest, EachNewDocumentKeepsNothingOfTheOneBefore) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("data.csv"));
  writeFile(path, "a\n");
  Document document = Document::Opened(fileAt(path), path);
  // A failed save of the document's own path keeps the copy that was made before saving.
  document.saveFailed(path, dir.filePath(QStringLiteral("copy.csv")), IdentityOf(path));
  ASSERT_FALSE(document.beforeSaveCopy().isEmpty());
  // A failed save of another file leaves this one's copy alone.
  document.saveFailed(dir.filePath(QStringLiteral("else.csv")), QString(), FileIdentity());
  EXPECT_EQ(document.beforeSaveCopy(), dir.filePath(QStringLiteral("copy.csv")));

  // An imported workbook has no current file, yet its dialog name proposes the same base name with
  // .csv in the same folder.
  const Document imported = Document::Imported(dir.filePath(QStringLiteral("book.xlsx")));
  const Document untitled = Document::Untitled();
  // Both factories start fresh, so no copy path, link target or file style comes over from the
  // document above.
  for (const Document& next : {imported, untitled}) {
    EXPECT_TRUE(next.currentFilePath().isEmpty());
    EXPECT_FALSE(next.fileIdentity().exists);
    EXPECT_TRUE(next.beforeSaveCopy().isEmpty());
    EXPECT_TRUE(next.fileLinkTarget().isEmpty());
    EXPECT_FALSE(next.fileStyle().fromFile);
    EXPECT_EQ(next.encoding(), TextEncoding::Cp932);
    EXPECT_EQ(next.caption(), QString::fromUtf16(kUntitledName));
  }
  EXPECT_EQ(imported.aFlag(), 1);
  EXPECT_EQ(imported.dialogFileName(), dir.filePath(QStringLiteral("book.csv")));
  EXPECT_EQ(untitled.aFlag(), 0);
  // Only the ending is checked because the folder the untitled name is proposed in is not fixed
  // here.
  EXPECT_TRUE(untitled.dialogFileName().endsWith(QStringLiteral("/無題.csv")));
}

TEST(DocumentTest, EncodingNamesAndKeysAreOneTable) {
  for (const auto& choices : {SaveEncodingChoices(), ReopenEncodingChoices()}) {
    // Each table lists five encodings, and each choice's key maps back to that same encoding
    // through EncodingOfKey.
    ASSERT_EQ(choices.size(), 5u);
    for (const EncodingChoice& choice : choices) {
      EXPECT_FALSE(choice.name.isEmpty());
      EXPECT_EQ(EncodingOfKey(EncodingKey(choice.encoding)), choice.encoding);
    }
  }
  EXPECT_EQ(SaveEncodingChoices()[2].name, QStringLiteral("シフトJIS（CP932）"));
  EXPECT_EQ(ReopenEncodingChoices()[3].name, QStringLiteral("UTF-16 BE"));
  // A spelling that is not one of the table's keys gives no encoding.
  EXPECT_FALSE(EncodingOfKey(u"shift_jis"));
}

}  // namespace
}  // namespace tavlo
