#include "app/cell_line_edit.h"
#include "app/clickable_label.h"
#include "app/main_window.h"
#include "grid/grid_control.h"
#include "support/window_fixture.h"

#include <QAccessible>
#include <QComboBox>
#include <QLabel>

#include <gtest/gtest.h>

namespace tavlo {
namespace {

using testing::WindowFixture;

TEST(AccessibleNamesTest, ControlsAreNamedAndTheMessageLabelIsSilent) {
  WindowFixture f;
  MainWindow& w = *f.window;
  // A combo box on Linux is named by its current text, so it says what it is in its
  // description.
  const struct {
    QWidget* widget;
    QAccessible::Text text;
    QString expected;
  } named[] = {
      {&w.Text1(), QAccessible::Name, QStringLiteral("セルの内容")},
      {&w.ComboFontName(), QAccessible::Description, QStringLiteral("フォント")},
      {&w.ComboFontSize(), QAccessible::Description, QStringLiteral("フォントサイズ")},
      {&w.MSFlexGrid1(), QAccessible::Name, QStringLiteral("シート")},
  };
  for (const auto& n : named) {
    SCOPED_TRACE(n.widget->objectName().toStdString());
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(n.widget);
    ASSERT_NE(iface, nullptr);
    EXPECT_EQ(iface->text(n.text), n.expected);
  }

  // The address box reads out the address itself.
  w.Label1().setText(QStringLiteral("B12"));
  QAccessibleInterface* address = QAccessible::queryAccessibleInterface(&w.Label1());
  EXPECT_EQ(address->text(QAccessible::Name), QStringLiteral("B12"));
  EXPECT_FALSE(address->text(QAccessible::Description).isEmpty());

  // The sheet is a table whose column headers are the labels of a new sheet.
  QAccessibleTableInterface* table =
      QAccessible::queryAccessibleInterface(&w.MSFlexGrid1())->tableInterface();
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(table->columnDescription(0), QStringLiteral("A"));
  EXPECT_EQ(table->rowDescription(0), QStringLiteral("1"));

  QAccessibleInterface* send = QAccessible::queryAccessibleInterface(&w.LabelSEND());
  ASSERT_NE(send, nullptr);
  EXPECT_TRUE(send->text(QAccessible::Name).isEmpty());
  EXPECT_EQ(send->role(), QAccessible::NoRole);
  EXPECT_TRUE(send->state().invisible);
  EXPECT_EQ(w.LabelSEND().text(), QStringLiteral("SEND"));  // its own text stays
}

}  // namespace
}  // namespace tavlo
