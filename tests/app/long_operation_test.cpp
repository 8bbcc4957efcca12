/*
 * Checks that DelayedWaitCursor shows a wait cursor only when update() runs after kDelayMs, and
 * that on destruction it pops only the cursor it pushed, leaving an outer override cursor in
 * place.
 */
#include "app/long_operation.h"

#include <QApplication>
#include <QThread>

#include <gtest/gtest.h>

namespace tavlo {
namespace {

TEST(DelayedWaitCursorTest, ShowsOnlyAfterTheDelayAndRestoresOnlyWhatItSet) {
  QApplication::setOverrideCursor(Qt::PointingHandCursor);  // someone else's
  {
    DelayedWaitCursor wait;
    wait.update();
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::PointingHandCursor);
  }
  EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::PointingHandCursor);
  {
    DelayedWaitCursor wait;
    QThread::msleep(DelayedWaitCursor::kDelayMs + 20);
    wait.update();
    wait.update();
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
  }
  ASSERT_TRUE(QApplication::overrideCursor());
  EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::PointingHandCursor);
  // Popping the test's own cursor must empty the stack, so neither scope left an extra entry.
  QApplication::restoreOverrideCursor();
  EXPECT_FALSE(QApplication::overrideCursor());
}

}  // namespace
}  // namespace tavlo
