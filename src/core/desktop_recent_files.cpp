/*
 * Records a file's use in the desktop's shared recently-used XBEL list. AddDesktopRecentUse reads
 * the existing list and passes it to updatedList. updatedList copies the list token by token into
 * a new document, refreshing the file's bookmark or adding one. The result replaces the file only
 * when the old list parsed as an xbel document. Bookmarks match by exact href text, and
 * application entries match by name inside that bookmark.
 */
#include "core/desktop_recent_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QUrl>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace tavlo {

namespace {

const QString kBookmarkNs =
    QStringLiteral("http://www.freedesktop.org/standards/desktop-bookmarks");
const QString kMimeNs = QStringLiteral("http://www.freedesktop.org/standards/shared-mime-info");

// A list bigger than this is not rewritten (the desktop keeps it far smaller).
constexpr qint64 kMaxListBytes = 16 * 1024 * 1024;

// Every timestamp written is converted to UTC, with milliseconds.
QString stamp(const QDateTime& when) {
  return when.toUTC().toString(Qt::ISODateWithMs);
}

void writeApplication(QXmlStreamWriter& out, const DesktopRecentUse& use, int count) {
  out.writeEmptyElement(kBookmarkNs, QStringLiteral("application"));
  out.writeAttribute(QStringLiteral("name"), use.application);
  out.writeAttribute(QStringLiteral("exec"), u'\'' + use.exec + u'\'');
  out.writeAttribute(QStringLiteral("modified"), stamp(use.when));
  out.writeAttribute(QStringLiteral("count"), QString::number(count));
}

// A fresh bookmark gets one time for added, modified and visited, and its single application entry
// starts at count 1.
void writeBookmark(QXmlStreamWriter& out, const QString& href, const DesktopRecentUse& use) {
  const QString now = stamp(use.when);
  out.writeStartElement(QStringLiteral("bookmark"));
  out.writeAttribute(QStringLiteral("href"), href);
  out.writeAttribute(QStringLiteral("added"), now);
  out.writeAttribute(QStringLiteral("modified"), now);
  out.writeAttribute(QStringLiteral("visited"), now);
  out.writeStartElement(QStringLiteral("info"));
  out.writeStartElement(QStringLiteral("metadata"));
  out.writeAttribute(QStringLiteral("owner"), QStringLiteral("http://freedesktop.org"));
  out.writeEmptyElement(kMimeNs, QStringLiteral("mime-type"));
  out.writeAttribute(QStringLiteral("type"), use.mimeType);
  out.writeStartElement(kBookmarkNs, QStringLiteral("applications"));
  writeApplication(out, use, 1);
  out.writeEndElement();  // applications
  out.writeEndElement();  // metadata
  out.writeEndElement();  // info
  out.writeEndElement();  // bookmark
}

// The old list with the file's entry added or refreshed; empty when the old one is no list.
QByteArray updatedList(const QByteArray& old, const QString& href, const DesktopRecentUse& use) {
  QByteArray result;
  QXmlStreamWriter out(&result);
  out.setAutoFormatting(true);
  // With no old content, a new document declares both namespaces on the root, so the nested
  // elements get the bookmark and mime prefixes.
  if (old.isEmpty()) {
    out.writeStartDocument();
    out.writeNamespace(kBookmarkNs, QStringLiteral("bookmark"));
    out.writeNamespace(kMimeNs, QStringLiteral("mime"));
    out.writeStartElement(QStringLiteral("xbel"));
    out.writeAttribute(QStringLiteral("version"), QStringLiteral("1.0"));
    writeBookmark(out, href, use);
    out.writeEndElement();
    out.writeEndDocument();
    return result;
  }
  QXmlStreamReader in(old);
  bool sawList = false;
  bool inOurs = false;  // inside the file's own bookmark
  bool found = false;
  bool inApplications = false;
  bool sawOurApplication = false;
  int depth = 0;
  while (!in.atEnd()) {
    const QXmlStreamReader::TokenType token = in.readNext();
    if (token == QXmlStreamReader::Invalid) break;
    if (token == QXmlStreamReader::StartElement) {
      ++depth;
      if (depth == 1) sawList = in.name() == u"xbel";
      if (depth == 2 && in.name() == u"bookmark" &&
          in.attributes().value(QStringLiteral("href")) == href) {
        inOurs = found = true;
        // The matched start tag is rewritten by hand, with modified and visited refreshed and all
        // other attributes copied. The continue keeps writeCurrentToken from emitting the tag a
        // second time; the end tag is copied as usual.
        out.writeStartElement(QStringLiteral("bookmark"));
        for (const QXmlStreamAttribute& attribute : in.attributes()) {
          const bool refreshed = attribute.name() == u"modified" || attribute.name() == u"visited";
          out.writeAttribute(attribute.qualifiedName().toString(),
                             refreshed ? stamp(use.when) : attribute.value().toString());
        }
        continue;
      }
      if (inOurs && in.namespaceUri() == kBookmarkNs && in.name() == u"applications")
        inApplications = true;
      if (inApplications && in.namespaceUri() == kBookmarkNs && in.name() == u"application" &&
          in.attributes().value(QStringLiteral("name")) == use.application) {
        sawOurApplication = true;
        // Count 3 becomes 4, and a missing count reads as 0 and gives 1. skipCurrentElement
        // consumes the old element through its end tag, which the loop never sees, hence the
        // manual --depth.
        writeApplication(out, use, in.attributes().value(QStringLiteral("count")).toInt() + 1);
        in.skipCurrentElement();
        --depth;
        continue;
      }
    } else if (token == QXmlStreamReader::EndElement) {
      if (inApplications && in.name() == u"applications") {
        // Added just before the applications end tag is copied, when the bookmark did not list
        // this program yet.
        if (!sawOurApplication) writeApplication(out, use, 1);
        inApplications = false;
      }
      if (depth == 2 && inOurs) inOurs = false;
      // At the root's end tag, a file with no bookmark gets a new one just before the closing xbel
      // tag is copied.
      if (depth == 1 && !found) writeBookmark(out, href, use);
      --depth;
    }
    out.writeCurrentToken(in);
  }
  // A parse error, including the Invalid break above, or a root other than xbel yields an empty
  // result, which the caller treats as failure.
  if (in.hasError() || !sawList) return {};
  return result;
}

}  // namespace

QString DesktopRecentFilesPath() {
  QString base = qEnvironmentVariable("XDG_DATA_HOME");
  if (base.isEmpty() || !QDir::isAbsolutePath(base))
    base = QDir::homePath() + QStringLiteral("/.local/share");
  return base + QStringLiteral("/recently-used.xbel");
}

bool AddDesktopRecentUse(const QString& listPath, const DesktopRecentUse& use) {
  QByteArray old;
  const bool existed = QFileInfo::exists(listPath);
  if (existed) {
    QFile file(listPath);
    // An unreadable or oversized list fails the call without writing anything.
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxListBytes) return false;
    old = file.readAll();
  }
  // The percent-encoded file URL, compared as text with the hrefs already in the list.
  const QString href = QString::fromLatin1(QUrl::fromLocalFile(use.path).toEncoded());
  const QByteArray updated = updatedList(old, href, use);
  if (updated.isEmpty()) return false;
  QDir().mkpath(QFileInfo(listPath).absolutePath());
  // QSaveFile writes to a temporary file and replaces the list only on commit(), so a failure
  // partway leaves the old list as it was.
  QSaveFile file(listPath);
  if (!file.open(QIODevice::WriteOnly)) return false;
  // The list tells what the user worked on: theirs alone, as the desktop keeps it.
  if (!existed && !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner))
    return false;
  file.write(updated);
  return file.commit();
}

}  // namespace tavlo
