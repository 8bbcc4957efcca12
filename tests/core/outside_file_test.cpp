#include "core/outside_file.h"

#include <gtest/gtest.h>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <cerrno>

namespace tavlo {
namespace {

// Whatever is at the name, the answer comes at once: a FIFO without a writer, a device, a folder
// and a missing file are refused, each for its reason; only a regular file is read.
TEST(OutsideFile, OnlyARegularFileIsOpenedAndNothingWaits) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString fifo = dir.filePath(QStringLiteral("pipe.csv"));
  ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
  const QString text = dir.filePath(QStringLiteral("a.csv"));
  {
    QFile file(text);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("a,b\r\n");
  }
  struct Case {
    QString path;
    OutsideFileFailure failure;
    int systemError;
  };
  const Case cases[] = {
      {fifo, OutsideFileFailure::NotRegularFile, 0},
      {QStringLiteral("/dev/null"), OutsideFileFailure::NotRegularFile, 0},
      {dir.path(), OutsideFileFailure::CannotOpen, EISDIR},
      {dir.filePath(QStringLiteral("missing.csv")), OutsideFileFailure::CannotOpen, ENOENT},
      {text, OutsideFileFailure::None, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path.toStdString());
    const OutsideFile opened = OpenOutsideFile(c.path);
    EXPECT_EQ(opened.failure, c.failure);
    EXPECT_EQ(opened.systemError, c.systemError);
    EXPECT_EQ(opened.file != nullptr, c.failure == OutsideFileFailure::None);
    const OutsideFileBytes read = ReadOutsideFile(c.path, 100);
    EXPECT_EQ(read.failure, c.failure);
    EXPECT_EQ(read.bytes, c.failure == OutsideFileFailure::None ? QByteArray("a,b\r\n") : "");
  }
  EXPECT_EQ(ReadOutsideFile(text, 4).failure, OutsideFileFailure::TooBig);
  EXPECT_TRUE(ReadOutsideFile(text, 5).ok());
}

}  // namespace
}  // namespace tavlo
