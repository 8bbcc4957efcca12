// Helpers shared by the benchmark programs: timing, resident memory and generated sheets.
#pragma once

#include "csv/csv_writer.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <sys/resource.h>
#include <chrono>
#include <cstdint>
#include <initializer_list>
#include <vector>

namespace tavlo::bench {

inline double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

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
    cell_ = words_[h % words_.size()];
    if (h >> 60 == 0) cell_ += words_[(h >> 20) % words_.size()];
    return cell_;
  }

 private:
  std::vector<QString> words_;
  int rows_;
  int cols_;
  mutable QString cell_;
};

inline std::vector<QString> Words(std::initializer_list<const char16_t*> words) {
  std::vector<QString> list;
  for (const char16_t* word : words) list.push_back(QString::fromUtf16(word));
  return list;
}

}  // namespace tavlo::bench
