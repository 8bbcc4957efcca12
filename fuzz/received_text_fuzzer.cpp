// Text that another program sends through the local socket: any bytes, decoded as CP932 and
// passed through the hidden label, leave the label idle again, and the two numbers are read
// only when they are there and fit 16 bits.
//
// Input: the message's bytes.
#include "app/main_window.h"
#include "core/numbers.h"
#include "core/text_codec.h"
#include "fuzz_support.h"
#include "main/window_hook.h"

#include <QApplication>
#include <QLabel>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>

using namespace tavlo;
using namespace tavlo::fuzz;

namespace {

struct Harness {
  std::unique_ptr<QApplication> app;
  std::unique_ptr<MainWindow> window;
  WindowHook* hook = nullptr;  // owned by the window
};

Harness* harness = nullptr;

}  // namespace

// Qt and the fonts keep caches that grow during a run; a leak check after every input that
// allocated more than it freed would fork the whole process each time.
extern "C" const char* __asan_default_options() {
  return "detect_leaks=0";
}

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  PrepareEnvironment();
  harness = new Harness;
  harness->app = std::make_unique<QApplication>(*argc, *argv);
  harness->window = std::make_unique<MainWindow>();
  // The hook is not installed: no socket is opened, only the handling of a message runs.
  harness->hook = new WindowHook(*harness->window);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > static_cast<std::size_t>(WindowHook::kMaxMessageBytes)) return 0;
  const QByteArrayView bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  WindowHook& hook = *harness->hook;
  hook.Receive(bytes);
  Check(harness->window->LabelSEND().text() == QStringLiteral("SEND"), "the label is idle again");
  const QString text = DecodeCp932(bytes);
  if (text != QStringLiteral("SEND"))
    Check(hook.lastText() == text, "the last text is the message's text");
  const std::optional<std::pair<int, int>> numbers = ParseReceivedNumbers(text);
  Check(numbers == hook.lastNumbers() || text == QStringLiteral("SEND"),
        "the hook reads the numbers as the parser does");
  const qsizetype bar = text.indexOf(u'_');
  if (bar < 0) {
    Check(!numbers, "no numbers without a bar");
    return 0;
  }
  if (numbers) {
    for (const int n : {numbers->first, numbers->second})
      Check(n >= -32768 && n <= 32767, "numbers fit 16 bits");
    // The first number is the one the text before the bar begins with.
    const std::optional<double> first = LeadingNumber(QStringView(text).left(bar));
    Check(first && std::fabs(*first - numbers->first) <= 0.5, "the first number is read");
  }
  return 0;
}
