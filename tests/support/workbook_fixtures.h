// Reading the fixture workbooks' expected sheets (expected.cells, expected.failure).
#pragma once

#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>

#include <map>
#include <utility>

namespace tavlo::testing {

// The data folder comes from the TAVLO_TEST_DATA definition; each import case is a subfolder of
// it.
inline QString ImportFixtureFolder() {
  return QStringLiteral(TAVLO_TEST_DATA "/import");
}

// The workbook of a case folder, whatever its extension.
inline QString FixtureBook(const QString& caseName) {
  // Returns an empty string when the case folder holds no book.* file.
  const QDir dir(ImportFixtureFolder() + u'/' + caseName);
  const QStringList books = dir.entryList({QStringLiteral("book.*")}, QDir::Files);
  return books.isEmpty() ? QString() : dir.filePath(books.first());
}

inline QStringList FixtureCases() {
  // Case names are folder names sorted by name, with "." and ".." left out.
  return QDir(ImportFixtureFolder()).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
}

// rows and cols come from the "size" line, and cell keys are stored from 0.
struct ExpectedSheet {
  int rows = 0;
  int cols = 0;
  std::map<std::pair<int, int>, QString> cells;  // (row, col) from 0
};

// "\n", "\r" and "\t" become control characters, any other escaped character stands for itself (so
// "\\\\" gives one backslash), and a backslash at the very end is kept.
inline QString Unescape(const QString& text) {
  QString out;
  for (qsizetype i = 0; i < text.size(); ++i) {
    if (text[i] != u'\\' || i + 1 == text.size()) {
      out += text[i];
      continue;
    }
    const QChar next = text[++i];
    out += next == u'n'   ? QChar(u'\n')
           : next == u'r' ? QChar(u'\r')
           : next == u't' ? QChar(u'\t')
                          : next;
  }
  return out;
}

// Each line is either "size ROWS COLS" or a reference such as "B3", a tab and the escaped text.
// The function returns false only when the file cannot be opened.
inline bool ReadExpectedSheet(const QString& caseName, ExpectedSheet& sheet) {
  QFile file(ImportFixtureFolder() + u'/' + caseName + QStringLiteral("/expected.cells"));
  if (!file.open(QIODevice::ReadOnly)) return false;
  const QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
  for (const QString& line : lines) {
    if (line.startsWith(QStringLiteral("size "))) {
      const QStringList parts = line.split(u' ');
      sheet.rows = parts.value(1).toInt();
      sheet.cols = parts.value(2).toInt();
      continue;
    }
    const qsizetype tab = line.indexOf(u'\t');
    const QString ref = line.left(tab);
    int col = 0;
    qsizetype i = 0;
    // The column letters read in base 26 with A as 1: "AB" gives 1 * 26 + 2 = 28, stored as column
    // 27 from 0.
    for (; i < ref.size() && ref[i].isLetter(); ++i) col = col * 26 + (ref[i].unicode() - u'A' + 1);
    const int row = ref.mid(i).toInt();
    sheet.cells[{row - 1, col - 1}] = Unescape(line.mid(tab + 1));
  }
  return true;
}

// The stage a failing case must end in; 0 when the case must succeed.
inline int ExpectedFailureStage(const QString& caseName) {
  QFile file(ImportFixtureFolder() + u'/' + caseName + QStringLiteral("/expected.failure"));
  if (!file.open(QIODevice::ReadOnly)) return 0;
  // A missing file or text that is not a number both give 0, which means the case must succeed.
  return file.readAll().trimmed().toInt();
}

}  // namespace tavlo::testing
