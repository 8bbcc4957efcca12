/*
 * Runs ReadCsvFile on a std::async thread and returns an Outcome. The progress callback publishes
 * byte counts through relaxed atomics, which take() polls from the calling thread. The stop_ flag
 * is handed to the sink, so the destructor can end a read early before it waits for the thread.
 */
#include "csvformat/background_csv_read.h"

#include "csvformat/csv_store_sink.h"

#include <utility>

namespace tavlo {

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
  // Waiting here keeps the thread from using this object's members after they are gone. After
  // take(), the future is no longer valid and nothing is waited for.
  if (outcome_.valid()) outcome_.wait();
}

BackgroundCsvRead::Outcome BackgroundCsvRead::run(CsvReadOptions options, SheetCost budget) {
  Outcome outcome;
  outcome.cost = budget;
  CsvStoreSink sink(outcome.cells, &stop_, &outcome.cost);
  outcome.result = ReadCsvFile(path_, sink, options);
  outcome.tooBig = sink.tooBig();
  if (outcome.result.ok()) outcome.style = sink.style(outcome.result);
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
