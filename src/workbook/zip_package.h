// A ZIP package held in memory (.xlsx, .xlsm, .ods), read part by part with every part's
// inflated size bounded, so that a small file cannot inflate into gigabytes.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QIODevice>
#include <QString>

#include <memory>

struct zip;
struct zip_file;

namespace tavlo {

class ZipPackage {
 public:
  enum class Error { None, NotFound, Encrypted, Corrupt, TooBig };

  // The bytes must outlive the package.
  explicit ZipPackage(QByteArrayView bytes);
  ~ZipPackage();
  ZipPackage(const ZipPackage&) = delete;
  ZipPackage& operator=(const ZipPackage&) = delete;

  bool isOpen() const { return archive_ != nullptr; }
  // A part by its name inside the package, letters in any case (part names are
  // case-insensitive); a leading "/" is ignored.
  bool contains(const QString& name) const;
  // Opens a part for streaming; nullptr with error() set when it cannot. The device reports a
  // read error (and error() tells which) once the part turns out corrupt or too big.
  std::unique_ptr<QIODevice> open(const QString& name);
  // A small part read whole; fails with TooBig past maxBytes.
  QByteArray readAll(const QString& name, qint64 maxBytes);
  Error error() const { return error_; }
  void setError(Error error) { error_ = error; }
  qint64 inflatedTotal() const { return inflatedTotal_; }
  void addInflated(qint64 bytes) { inflatedTotal_ += bytes; }

 private:
  long long locate(const QString& name) const;

  zip* archive_ = nullptr;
  Error error_ = Error::None;
  qint64 inflatedTotal_ = 0;
};

}  // namespace tavlo
