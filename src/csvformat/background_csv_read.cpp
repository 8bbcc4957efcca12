#include "csvformat/background_csv_read.h"

#include <algorithm>
#include <utility>

namespace tavlo {

namespace {

// Grows the store as the lines arrive, once per batch, while their cost keeps within budget.
class StoreRowSink : public CsvRowSink {
 public:
  StoreRowSink(CellStore& cells, SheetCost& cost, bool& tooBig, const std::atomic<bool>& stop)
      : cells_(cells), cost_(cost), tooBig_(tooBig), stop_(stop) {}

  bool addRow(int line, std::span<const QStringView> fields) override {
    if (stop_.load(std::memory_order_relaxed) || !affordable(fields)) return false;
    grow(line, static_cast<int>(fields.size()));
    if (!fields.empty()) cells_.setRowCells(line, 1, fields);
    return true;
  }

  int addRows(const CsvRowBatch& rows) override {
    if (stop_.load(std::memory_order_relaxed)) return 0;
    // Costed before the store grows for them.
    int taken = 0;
    while (taken < rows.size() && affordable(rows.fields(taken))) ++taken;
    if (taken == 0) return 0;
    int widest = 0;
    for (int i = 0; i < taken; ++i)
      widest = std::max(widest, static_cast<int>(rows.fields(i).size()));
    grow(rows.firstLine() + taken - 1, widest);
    for (int i = 0; i < taken; ++i) {
      const std::span<const QStringView> fields = rows.fields(i);
      if (!fields.empty()) cells_.setRowCells(rows.firstLine() + i, 1, fields);
    }
    return taken;
  }

 private:
  bool affordable(std::span<const QStringView> fields) {
    cost_.addRow(fields);
    if (!cost_.fits()) tooBig_ = true;
    return !tooBig_;
  }

  void grow(int lastLine, int widest) {
    const int rows = std::max(cells_.rows(), lastLine + 2);
    const int cols = std::max(cells_.cols(), widest + 2);
    if (rows != cells_.rows() || cols != cells_.cols()) cells_.resize(rows, cols);
  }

  CellStore& cells_;
  SheetCost& cost_;
  bool& tooBig_;
  const std::atomic<bool>& stop_;
};

}  // namespace

BackgroundCsvRead::BackgroundCsvRead(QString path, CsvReadOptions options, SheetCost budget)
    : path_(std::move(path)) {
  options.progress = [this](qint64 done, qint64 total) {
    total_.store(total, std::memory_order_relaxed);
    done_.store(done, std::memory_order_relaxed);
  };
  outcome_ = std::async(std::launch::async, [this, options = std::move(options), budget] {
    return run(options, budget);
  });
}

BackgroundCsvRead::~BackgroundCsvRead() {
  stop_ = true;
  if (outcome_.valid()) outcome_.wait();
}

BackgroundCsvRead::Outcome BackgroundCsvRead::run(CsvReadOptions options, SheetCost budget) {
  Outcome outcome;
  outcome.cost = budget;
  StoreRowSink sink(outcome.cells, outcome.cost, outcome.tooBig, stop_);
  outcome.result = ReadCsvFile(path_, sink, options);
  return outcome;
}

BackgroundCsvRead::Outcome BackgroundCsvRead::take(
    const std::function<void(qint64 done, qint64 total)>& progress,
    std::chrono::milliseconds interval) {
  while (outcome_.wait_for(interval) != std::future_status::ready) {
    if (progress)
      progress(done_.load(std::memory_order_relaxed), total_.load(std::memory_order_relaxed));
  }
  return outcome_.get();
}

}  // namespace tavlo
