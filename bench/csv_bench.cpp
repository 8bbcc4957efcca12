// Measures reading and writing big CSV files: a CP932 file of 392,000 lines × 13 short
// Japanese fields (~31 MB, the size of a dictionary file) and a UTF-8 file of 1,000,000 lines
// × 10 fields. Each file is measured in a child process of its own so that the peak resident
// memory belongs to that file alone.
//
// Usage: csv_bench [folder]   (default: a temporary folder, removed afterwards)
#include "bench_support.h"
#include "csvformat/csv_reader.h"
#include "csvformat/csv_writer.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QTemporaryDir>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace {

using tavlo::CsvCellSource;
using namespace tavlo::bench;
using tavlo::CsvRowSink;
using tavlo::TextEncoding;

// Keeps nothing: what the reader costs by itself.
class NullSink : public CsvRowSink {
 public:
  bool addRow(int, std::span<const QStringView> fields) override {
    fields_ += static_cast<qint64>(fields.size());
    return true;
  }

 private:
  qint64 fields_ = 0;
};

// The rows as read, packed: all text in one array, field ends and row starts as offsets.
// Reserving from the file's size (a file never decodes to more UTF-16 units than it has bytes)
// avoids copying on growth; reserved pages never touched cost no memory.
class PackedSheet : public CsvRowSink, public CsvCellSource {
 public:
  explicit PackedSheet(qint64 fileBytes) {
    text_.reserve(fileBytes);
    fieldEnds_.reserve(fileBytes / 4);
    rowStarts_.reserve(fileBytes / 32);
  }

  bool addRow(int, std::span<const QStringView> fields) override {
    rowStarts_.push_back(static_cast<std::uint32_t>(fieldEnds_.size()));
    for (const QStringView field : fields) {
      text_.insert(text_.end(), field.utf16(), field.utf16() + field.size());
      fieldEnds_.push_back(static_cast<std::uint32_t>(text_.size()));
    }
    return true;
  }

  QStringView cell(int row, int col) const override {
    const std::uint32_t first = rowStarts_[row - 1];
    const std::uint32_t end = row < static_cast<int>(rowStarts_.size())
                                  ? rowStarts_[row]
                                  : static_cast<std::uint32_t>(fieldEnds_.size());
    const std::uint32_t field = first + col - 1;
    if (field >= end) return {};
    const std::uint32_t from = field == 0 ? 0 : fieldEnds_[field - 1];
    return QStringView(text_.data() + from, fieldEnds_[field] - from);
  }

 private:
  std::vector<char16_t> text_;
  std::vector<std::uint32_t> fieldEnds_;
  std::vector<std::uint32_t> rowStarts_;
};

struct Figures {
  double sizeMb = 0;
  int lines = 0;
  int widest = 0;
  int encoding = 0;
  Timing readNull;
  Timing readOne;
  Timing read;
  Timing scan;
  Timing writeOne;
  Timing write;
  Timing writeSynced;
  double rssBefore = 0;
  double rssPeak = 0;
  bool same = false;
};

// Runs in the child process.
Figures Measure(const QString& path, const QString& outPath) {
  Figures f;
  f.rssBefore = CurrentRssMb();
  f.sizeMb = QFileInfo(path).size() / 1e6;

  NullSink nothing;
  Stopwatch watch;
  tavlo::ReadCsvFile(path, nothing);
  f.readNull = Timing::Of(watch);

  {
    // One thread, for comparison; its sheet is gone before the measured one is read.
    PackedSheet sheet(QFileInfo(path).size());
    tavlo::CsvReadOptions single;
    single.threads = 1;
    watch = Stopwatch();
    tavlo::ReadCsvFile(path, sheet, single);
    f.readOne = Timing::Of(watch);
  }

  PackedSheet sheet(QFileInfo(path).size());
  watch = Stopwatch();
  const tavlo::CsvReadResult read = tavlo::ReadCsvFile(path, sheet);
  f.read = Timing::Of(watch);
  f.lines = read.lineCount;
  f.widest = read.maxFieldCount;
  f.encoding = static_cast<int>(read.encoding);
  if (!read.ok()) return f;

  if (read.encoding == TextEncoding::Cp932) {
    watch = Stopwatch();
    const tavlo::CsvUnencodable found =
        tavlo::FindCp932Unencodable(sheet, read.lineCount, read.maxFieldCount);
    f.scan = Timing::Of(watch);
    if (found.any()) return f;
  }
  tavlo::CsvWriteOptions options;
  options.sync = false;
  options.threads = 1;
  watch = Stopwatch();
  if (!tavlo::WriteCsvFile(outPath, sheet, read.lineCount, read.maxFieldCount, read.encoding,
                           options)
           .ok())
    return f;
  f.writeOne = Timing::Of(watch);
  options.threads = 0;
  for (const bool sync : {false, true}) {
    options.sync = sync;
    watch = Stopwatch();
    if (!tavlo::WriteCsvFile(outPath, sheet, read.lineCount, read.maxFieldCount, read.encoding,
                             options)
             .ok())
      return f;
    (sync ? f.writeSynced : f.write) = Timing::Of(watch);
  }
  f.rssPeak = PeakRssMb();

  QFile original(path);
  QFile written(outPath);
  if (!original.open(QIODevice::ReadOnly) || !written.open(QIODevice::ReadOnly)) return f;
  f.same = written.readAll() == original.readAll();
  return f;
}

const char* EncodingName(int encoding) {
  switch (static_cast<TextEncoding>(encoding)) {
    case TextEncoding::Cp932:
      return "CP932";
    case TextEncoding::Utf8:
      return "UTF-8";
    case TextEncoding::Utf8Bom:
      return "UTF-8+BOM";
    case TextEncoding::Utf16Le:
      return "UTF-16LE";
    case TextEncoding::Utf16Be:
      return "UTF-16BE";
    case TextEncoding::EucJp:
      return "EUC-JP";
  }
  return "?";
}

}  // namespace

int main(int argc, char** argv) {
  QTemporaryDir temporary;
  const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : temporary.path();
  QDir().mkpath(folder);

  const std::vector<BenchFile> files = StandardBenchFiles(folder);
  std::printf("Generating files in %s ...\n", qPrintable(folder));
  if (!WriteBenchFiles(files)) return 1;

  std::printf("\n%-22s %6s %8s %4s %-6s %11s %11s %11s %11s %11s %11s %11s %6s %6s %s\n", "file",
              "MB", "lines", "cols", "enc", "reader", "read 1 thr", "read", "scan", "write 1 thr",
              "write", "write+sync", "RSS0", "peak", "same");
  for (const BenchFile& c : files) {
    const Figures f =
        RunInChild<Figures>([&c] { return Measure(c.path, c.path + QStringLiteral(".out")); });
    auto pair = [](const Timing& t) {
      static char text[4][32];
      static int next = 0;
      char* out = text[next++ % 4];
      std::snprintf(out, 32, "%.3f/%.3f", t.wall, t.cpu);
      return out;
    };
    std::printf("%-22s %6.1f %8d %4d %-6s %11s %11s ", c.name, f.sizeMb, f.lines, f.widest,
                EncodingName(f.encoding), pair(f.readNull), pair(f.readOne));
    std::printf("%11s %11s %11s ", pair(f.read), pair(f.scan), pair(f.writeOne));
    std::printf("%11s %11s %6.1f %6.1f %s\n", pair(f.write), pair(f.writeSynced), f.rssBefore,
                f.rssPeak, f.same ? "yes" : "NO");
    QFile::remove(c.path + QStringLiteral(".out"));
  }
  std::printf(
      "\nWall/processor seconds (processor time of all threads), files in the page cache. "
      "reader: reading into a receiver that keeps nothing. read 1 thr: reading into a packed "
      "row store on one thread; read: the same on all processors. scan: the check for "
      "characters CP932 cannot hold. write 1 thr: encoding on one thread and replacing the file "
      "without sync; write: the same on all processors; "
      "write+sync: the same with fsync. Resident memory in MB: RSS0 before reading, peak the "
      "highest while reading and writing. same: the written file equals the one read.\n");
  return 0;
}
