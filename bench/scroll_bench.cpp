// Scrolling a full sheet: 1,048,576 rows x 16 short cells in the started program (offscreen,
// window 1280 x 800). Reports the worst and the mean time of one frame:
//   - the visible area painted at 100 places, top to end, then after Ctrl+End;
//   - a PageDown / PageUp / arrow key handled and its frame painted, 100 times;
// and what holding PageDown or turning the wheel costs: 200 key presses and 200 wheel steps
// queued at once, then the time until the window is idle again and how many frames that took
// (frames are coalesced: far fewer than 200 means no work queues up behind the screen).
//
// Usage: scroll_bench [rows]
#include "app/main_window.h"
#include "bench_sheet.h"
#include "bench_support.h"
#include "grid/grid_control.h"
#include "main/app_controller.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTest>
#include <QWheelEvent>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using tavlo::bench::Seconds;

const char16_t* const kWords[] = {u"12345",  u"東京", u"abc",      u"テスト", u"42",  u"x",
                                  u"3.14",   u"名前", u"2024",     u"ok",     u"Ünï", u"-7",
                                  u"大阪府", u"営業", u"株式会社", u"ｱｲｳ"};

int kRows = 1'048'576;
constexpr int kCols = 16;

// Counts the frames the grid paints.
class FrameCounter : public QObject {
 public:
  int frames = 0;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++frames;
    return QObject::eventFilter(watched, event);
  }
};

// Processor time of this thread: on a busy machine it shows the work apart from the waiting.
double cpuMs() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

struct Start {
  Clock::time_point wall = Clock::now();
  double cpu = cpuMs();
};

struct FrameTimes {
  std::vector<double> ms, cpu;
  void add(const Start& start) {
    ms.push_back(Seconds(start.wall) * 1000);
    cpu.push_back(cpuMs() - start.cpu);
  }
  static double worst(const std::vector<double>& v) {
    return v.empty() ? 0 : *std::max_element(v.begin(), v.end());
  }
  static double mean(const std::vector<double>& v) {
    double sum = 0;
    for (const double m : v) sum += m;
    return v.empty() ? 0 : sum / static_cast<double>(v.size());
  }
  void print(const char* what) const {
    std::printf("  %-24s worst %.1f ms, mean %.1f ms (processor: worst %.1f, mean %.1f)\n", what,
                worst(ms), mean(ms), worst(cpu), mean(cpu));
  }
};

void settle() {
  for (int i = 0; i < 3; ++i) QApplication::processEvents();
}

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication app(argc, argv);
  if (argc > 1) kRows = std::max(100, std::atoi(argv[1]));
  tavlo::MainWindow window;
  tavlo::AppController controller(window);
  window.resize(1280, 800);
  window.show();
  tavlo::bench::StartLikeTheProgram(controller);
  window.resize(1280, 800);
  settle();
  auto filling = Clock::now();
  tavlo::bench::FillBenchSheet(window, kWords, kRows, kCols);
  settle();
  std::printf("scroll_bench: %d x %d cells, window 1280 x 800 (sheet filled in %.1f s)\n", kRows,
              kCols, Seconds(filling));
  tavlo::GridControl& grid = window.MSFlexGrid1();
  QWidget* viewport = grid.viewport();
  FrameCounter counter;
  viewport->installEventFilter(&counter);

  // The visible area at 100 places from the top to the end.
  FrameTimes places;
  const int lastTop = kRows - 30;
  for (int i = 0; i < 100; ++i) {
    grid.setTopRow(1 + static_cast<int>(static_cast<long long>(lastTop - 1) * i / 99));
    grid.setLeftCol(1 + (i % 4) * 2);
    const Start start;
    viewport->repaint();
    places.add(start);
  }
  grid.setFocus();
  QTest::keyClick(&grid, Qt::Key_Home, Qt::ControlModifier);
  settle();
  const Start end;
  QTest::keyClick(&grid, Qt::Key_End, Qt::ControlModifier);
  viewport->repaint();
  places.add(end);
  const double ctrlEnd = places.ms.back();

  // Keys one at a time, each with its frame.
  FrameTimes keys;
  QTest::keyClick(&grid, Qt::Key_Home, Qt::ControlModifier);
  settle();
  const Qt::Key pattern[] = {Qt::Key_PageDown, Qt::Key_PageDown, Qt::Key_Down, Qt::Key_Right,
                             Qt::Key_PageUp};
  for (int i = 0; i < 100; ++i) {
    const Start start;
    QTest::keyClick(&grid, pattern[i % 5]);
    viewport->repaint();
    keys.add(start);
  }

  // Held keys and a turned wheel: everything queued at once, then until idle.
  auto flood = [&](auto post) {
    QTest::keyClick(&grid, Qt::Key_Home, Qt::ControlModifier);
    settle();
    counter.frames = 0;
    const int rowBefore = grid.Row(), topBefore = grid.TopRow();
    const auto begin = Clock::now();
    for (int i = 0; i < 200; ++i) post();
    settle();
    std::printf("    until idle %.3f s, %d frames, row %d -> %d, top row %d -> %d\n",
                Seconds(begin), counter.frames, rowBefore, grid.Row(), topBefore, grid.TopRow());
  };

  places.print("frame at 101 places");
  std::printf("    (after Ctrl+End %.1f ms)\n", ctrlEnd);
  keys.print("key and its frame");
  std::printf("  200 PageDown held\n");
  flood([&] {
    QApplication::postEvent(
        &grid, new QKeyEvent(QEvent::KeyPress, Qt::Key_PageDown, Qt::NoModifier, QString(), true));
  });
  std::printf("  200 wheel steps down\n");
  flood([&] {
    const QPointF at(200, 200);
    QApplication::postEvent(
        viewport, new QWheelEvent(at, viewport->mapToGlobal(at), QPoint(), QPoint(0, -120),
                                  Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false));
  });
  return 0;
}
