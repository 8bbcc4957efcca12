// Helpers shared by the benchmark programs: timing, resident memory and generated sheets.
#pragma once

#include "csvformat/csv_writer.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <vector>

namespace tavlo::bench {

inline double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// Wall time and the processor time of all the process's threads, since construction.
class Stopwatch {
 public:
  Stopwatch() : wall_(std::chrono::steady_clock::now()), cpu_(CpuSeconds()) {}
  double wall() const { return Seconds(wall_); }
  double cpu() const { return CpuSeconds() - cpu_; }

  static double CpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
  }

 private:
  std::chrono::steady_clock::time_point wall_;
  double cpu_;
};

// A wall time with its processor time, as the figures print them: "0.412/0.690".
struct Timing {
  double wall = 0;
  double cpu = 0;
  static Timing Of(const Stopwatch& watch) { return {watch.wall(), watch.cpu()}; }
};

inline double PeakRssMb() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss / 1024.0;
}

inline double CurrentRssMb() {
  QFile status(QStringLiteral("/proc/self/status"));
  if (!status.open(QIODevice::ReadOnly)) return 0;
  for (const QByteArray& line : status.readAll().split('\n'))
    if (line.startsWith("VmRSS:"))
      return line.mid(6).trimmed().split(' ').first().toDouble() / 1024;
  return 0;
}

// Deterministic cells of one or two short words, like names, places and codes in a real table.
class GeneratedSheet : public tavlo::CsvCellSource {
 public:
  GeneratedSheet(std::vector<QString> words, int rows, int cols)
      : words_(std::move(words)), rows_(rows), cols_(cols) {}
  int rows() const { return rows_; }
  int cols() const { return cols_; }

  QStringView cell(int row, int col) const override {
    std::uint64_t h = static_cast<std::uint64_t>(row) * 0x9E3779B97F4A7C15ull + col;
    h ^= h >> 29;
    h *= 0xBF58476D1CE4E5B9ull;
    h ^= h >> 32;
    // One per thread: a file is written from several at once.
    thread_local QString cell;
    cell = words_[h % words_.size()];
    if (h >> 60 == 0) cell += words_[(h >> 20) % words_.size()];
    return cell;
  }

 private:
  std::vector<QString> words_;
  int rows_;
  int cols_;
};

inline std::vector<QString> Words(std::initializer_list<const char16_t*> words) {
  std::vector<QString> list;
  for (const char16_t* word : words) list.push_back(QString::fromUtf16(word));
  return list;
}

// Runs measure() in a child process of its own, so that the peak resident memory it reports
// belongs to that measurement alone. Figures must be trivially copyable.
template <typename Figures, typename Measure>
Figures RunInChild(Measure measure) {
  int fds[2];
  if (pipe(fds) != 0) return {};
  const pid_t child = fork();
  if (child == 0) {
    close(fds[0]);
    const Figures figures = measure();
    const ssize_t written = write(fds[1], &figures, sizeof figures);
    _exit(written == sizeof figures ? 0 : 1);
  }
  close(fds[1]);
  Figures figures{};
  const ssize_t got = child > 0 ? read(fds[0], &figures, sizeof figures) : -1;
  close(fds[0]);
  if (child > 0) waitpid(child, nullptr, 0);
  return got == sizeof figures ? figures : Figures{};
}

// The two big files every benchmark measures: a CP932 file of 392,000 lines x 13 short
// Japanese fields (~31 MB, the size of a dictionary file) and a UTF-8 file of 1,048,576 x 16,
// as many lines as a sheet holds.
struct BenchFile {
  const char* name;
  GeneratedSheet sheet;
  tavlo::TextEncoding encoding;
  QString path;
  char16_t delimiter = u',';
};

inline std::vector<BenchFile> StandardBenchFiles(const QString& folder) {
  return {
      {"CP932 392,000 x 13",
       GeneratedSheet(
           Words({u"東京都", u"大阪", u"山田", u"花子", u"株式会社", u"ｱｲｳ", u"123", u"営業部",
                  u"佐藤", u"北海道", u"あいう", u"データ", u"09", u"確認済", u"〒100", u"第2"}),
           392'000, 13),
       tavlo::TextEncoding::Cp932, folder + QStringLiteral("/cp932.csv")},
      {"UTF-8 1,048,576 x 16",
       GeneratedSheet(Words({u"12345", u"東京", u"abc", u"テスト", u"42", u"x", u"3.14", u"名前",
                             u"2024", u"ok", u"Ünï", u"-7", u"大阪府", u"営業"}),
                      1'048'576, 16),
       tavlo::TextEncoding::Utf8, folder + QStringLiteral("/utf8.csv")},
  };
}

// Writes the files; false (with a message) when one cannot be written.
inline bool WriteBenchFiles(const std::vector<BenchFile>& files) {
  for (const BenchFile& file : files) {
    tavlo::CsvWriteOptions options;
    options.sync = false;
    options.delimiter = file.delimiter;
    if (!tavlo::WriteCsvFile(file.path, file.sheet, file.sheet.rows(), file.sheet.cols(),
                             file.encoding, options)
             .ok()) {
      std::fprintf(stderr, "cannot write %s\n", qPrintable(file.path));
      return false;
    }
  }
  return true;
}

}  // namespace tavlo::bench
