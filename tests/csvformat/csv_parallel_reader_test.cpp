// The reader on worker threads against the reader on one thread: the same lines, figures and
// failures for any bytes, limits, chunk and batch sizes, and receivers that stop the read.
#include "csvformat/csv_reader.h"

#include "csv_test_support.h"
#include "support/test_seed.h"

#include <gtest/gtest.h>
#include <QBuffer>

#include <random>

namespace tavlo {
namespace {

// What one read produced: the reader's result, the rows the sink received, and whether the sink
// saw the lines arrive in order.
struct Outcome {
  CsvReadResult result;
  test::Rows rows;
  bool inOrder = true;
};

// bytes is taken by value because QBuffer wraps a non-const QByteArray. A stopAfterLine of -1 lets
// the sink take every line, as the full 20,000-row read below relies on.
Outcome Read(QByteArray bytes, const CsvReadOptions& options, int stopAfterLine) {
  QBuffer device(&bytes);
  device.open(QIODevice::ReadOnly);
  test::CollectingSink sink;
  sink.stopAfterLine = stopAfterLine;
  // Braced initialization runs left to right, so the read finishes before the sink's rows and
  // order flag are moved out.
  Outcome outcome{ReadCsvDevice(device, sink, options), std::move(sink.rows), sink.linesInOrder};
  return outcome;
}

// Besides matching every figure and row of the one-thread read, the threaded read must hand lines
// to the sink in order.
void ExpectSame(const Outcome& threaded, const Outcome& single) {
  EXPECT_TRUE(threaded.inOrder);
  EXPECT_EQ(threaded.result.failureCode, single.result.failureCode);
  EXPECT_EQ(threaded.result.ok(), single.result.ok());
  EXPECT_EQ(threaded.result.encoding, single.result.encoding);
  EXPECT_EQ(threaded.result.lineCount, single.result.lineCount);
  EXPECT_EQ(threaded.result.maxFieldCount, single.result.maxFieldCount);
  EXPECT_EQ(threaded.result.escapeCount, single.result.escapeCount);
  EXPECT_EQ(threaded.rows, single.rows);
}

TEST(CsvParallelRead, AnyBytesReadAsOnOneThread) {
  const char alphabet[] = {',',    '"',    '\r',   '\n',   ' ',    'a',    '\x82', '\xa0',
                           '\xe3', '\x81', '\x80', '\xef', '\xbb', '\xbf', '\xff', '\t'};
  const qint64 chunks[] = {1, 3, 7, qint64{1} << 20};
  const qint64 batches[] = {1, 5, 64};
  std::mt19937 random(test::Seed(11));
  std::uniform_int_distribution<int> length(0, 120);
  std::uniform_int_distribution<size_t> pick(0, sizeof alphabet - 1);
  std::uniform_int_distribution<int> small(0, 6);
  // 400 random inputs of up to 120 bytes, drawn from separators, quotes, line ends, spaces and
  // high bytes. kind picks at most one limit or a receiver stop, and kinds 0 and 6 set none. Each
  // input is read once on one thread, then on two threads at three batch sizes.
  for (int iteration = 0; iteration < 400; ++iteration) {
    QByteArray bytes;
    for (int n = length(random); n > 0; --n) bytes += alphabet[pick(random)];
    CsvReadOptions single;
    // Limits low enough to be reached now and then, at every kind of place.
    const int kind = small(random);
    if (kind == 1) single.limits.maxLines = small(random) + 1;
    if (kind == 2) single.limits.maxFieldsPerLine = small(random) + 1;
    if (kind == 3) single.limits.maxLineBytes = small(random) * 4 + 1;
    if (kind == 4) single.limits.maxLineEndsInQuotes = small(random) + 1;
    const int stopAfterLine = kind == 5 ? small(random) + 1 : -1;
    single.threads = 1;
    SCOPED_TRACE(bytes.toHex().constData());
    SCOPED_TRACE(kind);
    // The chunk size cycles with the iteration and is shared by the one-thread and the threaded
    // reads, so only threads and batch size differ between them.
    const qint64 chunk = chunks[iteration % std::size(chunks)];
    single.chunkBytes = chunk;
    const Outcome expected = Read(bytes, single, stopAfterLine);
    for (const qint64 batch : batches) {
      SCOPED_TRACE(batch);
      CsvReadOptions threaded = single;
      threaded.threads = 2;
      threaded.batchBytes = batch;
      ExpectSame(Read(bytes, threaded, stopAfterLine), expected);
    }
  }
}

// Lines of real size in many batches, so that several are decoded at once.
TEST(CsvParallelRead, ManyBatchesKeepTheirOrder) {
  QByteArray bytes;
  // Each of the 20,000 lines has a number, a field of high bytes, a quoted field holding a comma,
  // a CR LF and a doubled quote, and 0 to 36 x's (i % 37), so line lengths vary across batches.
  for (int i = 0; i < 20000; ++i) {
    bytes += QByteArray::number(i) + ",\x93\x8c\x8b\x9e,\"a,\r\nb\"\"\"," +
             QByteArray(i % 37, 'x') + "\r\n";
  }
  CsvReadOptions single;
  single.threads = 1;
  const Outcome expected = Read(bytes, single, -1);
  ASSERT_TRUE(expected.result.ok());
  ASSERT_EQ(expected.rows.size(), 20000u);
  for (const int threads : {2, 4}) {
    CsvReadOptions threaded;
    threaded.threads = threads;
    threaded.chunkBytes = 4096;
    threaded.batchBytes = 10000;
    ExpectSame(Read(bytes, threaded, -1), expected);
    ExpectSame(Read(bytes, threaded, 12345), Read(bytes, single, 12345));
  }
}

}  // namespace
}  // namespace tavlo
