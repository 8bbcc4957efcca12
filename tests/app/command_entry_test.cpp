#include "app/command_entry.h"

#include "app/main_window.h"
#include "grid/grid_control.h"
#include "support/window_fixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <stdexcept>

namespace tavlo {
namespace {

using testing::WindowFixture;

// What the grid refuses and running out of memory end a command with a message; a fault of the
// program (an index outside the cell store, a broken rule) reaches the caller. The grid a
// command hid is shown again either way.
TEST(CommandEntryTest, RefusalsAreReportedAndFaultsGoOn) {
  WindowFixture f;
  MainWindow& w = *f.window;
  GridControl& grid = w.MSFlexGrid1();
  struct Case {
    const char* name;
    std::function<void()> command;
    bool reported;
  };
  const Case cases[] = {
      {"grid refuses", [&grid] { grid.setRows(-1); }, true},
      {"out of memory", [] { throw std::bad_alloc(); }, true},
      {"outside the store", [&grid] { (void)grid.cells().text(grid.Rows(), 1); }, false},
      {"broken rule", [] { throw std::logic_error("fault"); }, false},
  };
  for (const Case& c : cases) {
    const std::size_t before = f.prompter->messages.size();
    const auto hidden = [&] {
      grid.setVisible(false);
      c.command();
    };
    if (c.reported) {
      EXPECT_NO_THROW(RunCommand(w, hidden)) << c.name;
      EXPECT_EQ(f.prompter->messages.size(), before + 1) << c.name;
    } else {
      EXPECT_ANY_THROW(RunCommand(w, hidden)) << c.name;
      EXPECT_EQ(f.prompter->messages.size(), before) << c.name;
    }
    EXPECT_FALSE(grid.isHidden()) << c.name;
  }
}

}  // namespace
}  // namespace tavlo
