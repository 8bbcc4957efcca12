/*
 * Derives package part names from folders and relationship targets as plain strings, never
 * checking that the part exists.
 */
#include "workbook/package_paths.h"

#include <QStringList>
#include <QUrl>

namespace tavlo {

QString PartFolder(const QString& part) {
  const qsizetype slash = part.lastIndexOf(u'/');
  return slash < 0 ? QString() : part.left(slash + 1);
}

QString ResolvePartTarget(const QString& folder, const QString& target) {
  QString decoded = QUrl::fromPercentEncoding(target.toUtf8());
  // Runs after decoding, so an escaped backslash also becomes a separator.
  decoded.replace(u'\\', u'/');
  const QString joined = decoded.startsWith(u'/') ? decoded : folder + decoded;
  QStringList kept;
  // Skipping empty steps drops doubled and leading slashes, so the result never starts with /.
  for (const QString& step : joined.split(u'/', Qt::SkipEmptyParts)) {
    if (step == u".") continue;
    if (step == u"..") {
      if (!kept.isEmpty()) kept.removeLast();
      continue;
    }
    kept << step;
  }
  return kept.join(u'/');
}

QString RelationshipsPart(const QString& part) {
  const QString folder = PartFolder(part);
  // A part at the root has an empty folder: "a.xml" gives "_rels/a.xml.rels".
  return folder + QStringLiteral("_rels/") + part.mid(folder.size()) + QStringLiteral(".rels");
}

}  // namespace tavlo
