/*
 * Tests the program's own recent file list and its entries in a desktop recently-used list.
 * RecentFiles keeps paths newest first, once each, up to kMaxFiles, saves them to a file in a
 * given folder and loads them back, dropping lines it cannot use. AddDesktopRecentUse adds or
 * counts a use in an XBEL bookmark file. bookmarks() reads that file back as href to
 * per-application counts, so the tests can check that other programs' entries survive.
 */
#include "core/recent_files.h"
#include "core/desktop_recent_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include <map>

namespace tavlo {
namespace {

// The paths are only strings here; nothing is created at them.
QString path(int n) {
  return QStringLiteral("/data/file%1.csv").arg(n);
}

// Ten adds into a list of eight push out 1 and 2. Adding 5 again moves it to the front, giving 5,
// 10, 9, 8, 7, 6, 4, 3.
TEST(RecentFilesTest, KeepsTheLastEightNewestFirstOnce) {
  RecentFiles list;
  for (int n = 1; n <= 10; ++n) list.add(path(n));
  list.add(path(5));  // used again: moves to the front, not in twice
  QStringList expected = {path(5), path(10), path(9), path(8), path(7), path(6), path(4), path(3)};
  EXPECT_EQ(list.paths(), expected);
  // Removing an entry from the middle keeps the order of the rest.
  list.remove(path(9));
  expected.removeAll(path(9));
  EXPECT_EQ(list.paths(), expected);
}

TEST(RecentFilesTest, SurvivesAReloadPrivateToTheUser) {
  QTemporaryDir folder;
  RecentFiles list;
  // Non-ASCII text, a space, an ampersand and quotes must come back unchanged.
  const QString odd = QStringLiteral("/tmp/日本語 & \"quotes\".csv");
  list.add(path(1));
  list.add(odd);
  list.add(QStringLiteral("/tmp/line\nfeed.csv"));  // cannot be one line: not kept
  ASSERT_TRUE(list.save(folder.path()));
  // The line-feed path is gone, and the other two come back newest first.
  EXPECT_EQ(RecentFiles::Load(folder.path()).paths(), QStringList({odd, path(1)}));
  // Qt reports the owner flags together with the matching user flags when the current user owns
  // the file. No group or other bits may be set.
  EXPECT_EQ(QFileInfo(RecentFiles::FilePath(folder.path())).permissions(),
            QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser |
                QFileDevice::WriteUser);
}

TEST(RecentFilesTest, AFileNotOfOursGivesAShortOrEmptyList) {
  QTemporaryDir folder;
  EXPECT_TRUE(RecentFiles::Load(folder.path()).paths().isEmpty());  // none yet
  QFile file(RecentFiles::FilePath(folder.path()));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  // A relative path, bytes that are not valid UTF-8, /a.csv twice with two kinds of line end, then
  // twenty more paths.
  QByteArray bytes = "relative.csv\r\n\xff\xfe\r\n/a.csv\n/a.csv\r\n";
  for (int n = 0; n < 20; ++n) bytes += path(n).toUtf8() + "\r\n";
  file.write(bytes);
  file.close();
  const QStringList paths = RecentFiles::Load(folder.path()).paths();
  ASSERT_EQ(paths.size(), RecentFiles::kMaxFiles);
  // Relative and undecodable lines are dropped, and /a.csv is kept once. path(0) to path(6) then
  // fill the eight places, so path(6) is last.
  EXPECT_EQ(paths.first(), QStringLiteral("/a.csv"));
  EXPECT_EQ(paths.last(), path(6));
}

// The bookmarks of a desktop list: href -> (application name -> count).
std::map<QString, std::map<QString, int>> bookmarks(const QString& listPath) {
  // A std::map sorts its keys, so comparisons do not depend on the order of bookmarks in the file.
  std::map<QString, std::map<QString, int>> found;
  QFile file(listPath);
  if (!file.open(QIODevice::ReadOnly)) return found;
  QXmlStreamReader xml(&file);
  QString href;
  while (!xml.atEnd()) {
    // Only start elements count, and each application is filed under the href of the bookmark
    // before it.
    if (xml.readNext() != QXmlStreamReader::StartElement) continue;
    if (xml.name() == u"bookmark") {
      href = xml.attributes().value(QStringLiteral("href")).toString();
      // Makes an entry even for a bookmark with no application.
      found[href];
    } else if (xml.name() == u"application") {
      found[href][xml.attributes().value(QStringLiteral("name")).toString()] =
          xml.attributes().value(QStringLiteral("count")).toInt();
    }
  }
  // Contents that are no longer well-formed XML fail the calling test here.
  EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
  return found;
}

// A fixed time and command make each added use the same from run to run.
DesktopRecentUse use(const QString& file) {
  DesktopRecentUse recent;
  recent.path = file;
  recent.mimeType = QStringLiteral("text/csv");
  recent.application = QStringLiteral("TavloEditor");
  recent.exec = QStringLiteral("tavlo-editor %f");
  recent.when = QDateTime(QDate(2026, 12, 14), QTime(3, 0), Qt::UTC);
  return recent;
}

TEST(DesktopRecentFilesTest, AddsToTheDesktopListKeepingOtherPrograms) {
  QTemporaryDir folder;
  const QString list = folder.path() + QStringLiteral("/recently-used.xbel");
  // Another program's list, as the desktop writes it, with an entry for our file too.
  QFile file(list);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(R"(<?xml version="1.0" encoding="UTF-8"?>
<xbel version="1.0"
      xmlns:bookmark="http://www.freedesktop.org/standards/desktop-bookmarks"
      xmlns:mime="http://www.freedesktop.org/standards/shared-mime-info"
>
  <bookmark href="file:///home/u/notes.txt" added="2026-01-01T00:00:00.000000Z" modified="2026-01-01T00:00:00.000000Z" visited="2026-01-01T00:00:00.000000Z">
    <info>
      <metadata owner="http://freedesktop.org">
        <mime:mime-type type="text/plain"/>
        <bookmark:applications>
          <bookmark:application name="Text Editor" exec="&apos;gnome-text-editor %u&apos;" modified="2026-01-01T00:00:00.000000Z" count="3"/>
        </bookmark:applications>
      </metadata>
    </info>
  </bookmark>
  <bookmark href="file:///home/u/a%20b.csv" added="2026-01-01T00:00:00.000000Z" modified="2026-01-01T00:00:00.000000Z" visited="2026-01-01T00:00:00.000000Z">
    <info>
      <metadata owner="http://freedesktop.org">
        <mime:mime-type type="text/csv"/>
        <bookmark:applications>
          <bookmark:application name="Office" exec="&apos;office %u&apos;" modified="2026-01-01T00:00:00.000000Z" count="2"/>
        </bookmark:applications>
      </metadata>
    </info>
  </bookmark>
</xbel>
)");
  file.close();
  ASSERT_TRUE(AddDesktopRecentUse(list, use(QStringLiteral("/home/u/a b.csv"))));
  // Adding the same file twice raises this program's count on the existing bookmark to 2 and
  // leaves the other program's count alone.
  ASSERT_TRUE(AddDesktopRecentUse(list, use(QStringLiteral("/home/u/a b.csv"))));
  ASSERT_TRUE(AddDesktopRecentUse(list, use(QStringLiteral("/home/u/新しい.csv"))));
  const auto found = bookmarks(list);
  // Two bookmarks from before and one new one.
  ASSERT_EQ(found.size(), 3u);
  EXPECT_EQ(found.at(QStringLiteral("file:///home/u/notes.txt")),
            (std::map<QString, int>{{QStringLiteral("Text Editor"), 3}}));
  EXPECT_EQ(
      found.at(QStringLiteral("file:///home/u/a%20b.csv")),
      (std::map<QString, int>{{QStringLiteral("Office"), 2}, {QStringLiteral("TavloEditor"), 2}}));
  // The new file's path is percent-encoded as UTF-8 inside a file URL.
  EXPECT_EQ(found.at(QStringLiteral("file:///home/u/%E6%96%B0%E3%81%97%E3%81%84.csv")),
            (std::map<QString, int>{{QStringLiteral("TavloEditor"), 1}}));
}

TEST(DesktopRecentFilesTest, StartsAPrivateListAndLeavesABrokenOneAlone) {
  QTemporaryDir folder;
  // The "new" folder does not exist yet and must be created for the list.
  const QString list = folder.path() + QStringLiteral("/new/recently-used.xbel");
  ASSERT_TRUE(AddDesktopRecentUse(list, use(QStringLiteral("/x.csv"))));
  EXPECT_EQ(bookmarks(list).size(), 1u);
  // A newly created list gives no read permission to group or others.
  EXPECT_EQ(QFileInfo(list).permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup),
            QFileDevice::Permissions());
  for (const QByteArray& broken : {QByteArray("<xbel><bookmark"), QByteArray("<html/>")}) {
    QFile file(list);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(broken);
    file.close();
    // Contents that are cut off or not XBEL make the add fail, and the file keeps its bytes
    // exactly.
    EXPECT_FALSE(AddDesktopRecentUse(list, use(QStringLiteral("/y.csv"))));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), broken);
  }
}

}  // namespace
}  // namespace tavlo
