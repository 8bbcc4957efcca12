// The second pass of the CSV reader on several threads: this thread finds the records and
// hands them to the receiver; worker threads decode and split them in batches meanwhile. The
// receiver sees the same lines, the result the same figures and failure, as when one thread
// does it all.
#pragma once

#include "csvformat/csv_direct_record.h"
#include "csvformat/csv_field_splitter.h"
#include "csvformat/csv_reader.h"
#include "csvformat/csv_record_scanner.h"
#include "csvformat/job_threads.h"

#include <deque>
#include <memory>
#include <vector>

namespace tavlo {

class CsvParallelReader : public CsvRecordScanner {
 public:
  // Requires: threads >= 1.
  CsvParallelReader(QIODevice& device, CsvRowSink& sink, const CsvReadOptions& options,
                    TextEncoding encoding, char16_t delimiter, bool lfEndsLines, int threads,
                    CsvReadResult& result);
  ~CsvParallelReader() override;

  // Reads from the device's position to its end; returns the first failure.
  int read(qint64 total);

 private:
  struct Batch;

  int record(qint64 begin, qint64 end) override;
  qint64 recordsFound() const override { return recordsFound_; }
  int readDirectly(qint64 begin, qint64 end);
  void dispatch();
  int handOver(Batch& batch);
  int handOverOldest();

  CsvRowSink& sink_;
  const CsvFieldSplitter splitter_;
  const size_t maxInFlight_;
  CsvReadResult& result_;
  CsvDirectRecord direct_;

  qint64 recordsFound_ = 0;
  std::unique_ptr<Batch> filling_;  // records copied out, not yet given to a worker
  std::deque<std::unique_ptr<Batch>> inFlight_;
  std::vector<std::unique_ptr<Batch>> spare_;  // handed over, buffers kept for the next
  bool handOverFailed_ = false;
  // Stopped first, before the batches they may still be decoding go away.
  std::unique_ptr<JobThreads> workers_;
};

}  // namespace tavlo
