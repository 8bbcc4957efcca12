// A main window started the way the program starts, with a scripted prompter and a fixed
// screen size, on the offscreen platform.
#pragma once

#include "app/main_window.h"
#include "main/app_controller.h"
#include "support/scripted_prompter.h"

#include <QDir>
#include <QTemporaryDir>

#include <memory>

namespace tavlo::testing {

// 1920 x 1080 pixels at 15 twips per pixel: 27 columns and 57 rows by default.
inline StartupOptions DefaultStartupOptions(QStringList arguments = {}) {
  StartupOptions options;
  options.executableDir = QStringLiteral("/opt/Sheets");
  options.arguments = std::move(arguments);
  options.screenWidthTwips = 1920 * 15;
  options.screenHeightTwips = 1080 * 15;
  return options;
}

struct WindowFixture {
  std::unique_ptr<MainWindow> window = std::make_unique<MainWindow>();
  ScriptedPrompter* prompter = nullptr;
  std::unique_ptr<AppController> controller;
  int exits = 0;

  explicit WindowFixture(QStringList arguments = {}, bool start = true) {
    auto scripted = std::make_unique<ScriptedPrompter>();
    prompter = scripted.get();
    window->setPrompter(std::move(scripted));
    controller = std::make_unique<AppController>(*window);
    controller->setExitFunction([this] { ++exits; });
    controller->setOpenExternal([](const QString&) { return true; });
    if (start) controller->Startup(DefaultStartupOptions(std::move(arguments)));
  }
  ~WindowFixture() {
    // Leave the data folder clean for the next test.
    if (!window->state().dataFolder.isEmpty()) QDir(window->state().dataFolder).removeRecursively();
  }
};

}  // namespace tavlo::testing
