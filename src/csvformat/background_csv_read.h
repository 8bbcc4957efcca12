// Reads a CSV file into a cell store on a thread of its own, so that the thread asking for it
// is free meanwhile: the editor starts reading the file named on its command line before Qt
// starts, and builds and shows its window while the file is read.
//
// The cells are laid out as the sheet holds them: line n of the file is row n, its fields
// columns 1, 2, ...; row 0 and column 0 stay empty. The store has two rows and two columns
// more than the lines and the widest line (the header and the empty row and column kept after
// the data), and no more. Each row read keeps its style (core/row_styles.h), and the file's
// style as a whole comes with the cells.
//
// The read stops as soon as the cells would cost more than a SheetCost allows (a file whose
// lines put one field far to the right, ",,,…,x"): the outcome then says tooBig.
#pragma once

#include "core/cell_store.h"
#include "core/file_style.h"
#include "core/sheet_cost.h"
#include "csvformat/csv_reader.h"

#include <QString>

#include <atomic>
#include <chrono>
#include <functional>
#include <future>

namespace tavlo {

class BackgroundCsvRead {
 public:
  struct Outcome {
    CsvReadResult result;
    CellStore cells;      // on failure, the lines before the failing one
    SheetCost cost;       // of the lines taken (and, when tooBig, of the one that broke it)
    bool tooBig = false;  // stopped by the cost (result: kReadStoppedByReceiver)
    FileStyle style;      // fromFile once the whole file was read
  };

  // Starts reading. options.progress is not called: the figures go to take()'s caller. budget
  // holds the limits the cells must keep within.
  explicit BackgroundCsvRead(QString path, CsvReadOptions options = {}, SheetCost budget = {});
  // Stops a read still going and waits for its thread.
  ~BackgroundCsvRead();
  BackgroundCsvRead(const BackgroundCsvRead&) = delete;
  BackgroundCsvRead& operator=(const BackgroundCsvRead&) = delete;

  const QString& path() const { return path_; }
  // Whether the read has ended: take() would not wait.
  bool done() const {
    return outcome_.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
  }

  // Waits for the end of the read, calling progress (on the calling thread) with the bytes
  // read so far and the file's size at every interval while it waits. Throws what the read
  // threw (std::bad_alloc when memory ran out). Once only.
  Outcome take(const std::function<void(qint64 done, qint64 total)>& progress = {},
               std::chrono::milliseconds interval = std::chrono::milliseconds(30));

 private:
  Outcome run(CsvReadOptions options, SheetCost budget);

  QString path_;
  std::atomic<bool> stop_{false};
  std::atomic<qint64> done_{0};
  std::atomic<qint64> total_{0};
  std::future<Outcome> outcome_;
};

}  // namespace tavlo
