/*
 * Opens a ZIP archive over caller-held bytes with libzip and hands out each part as a sequential
 * QIODevice that inflates as it is read. Every device adds what it inflates to the package's
 * shared total, and its reads fail, setting the package's error, once that total or the part's own
 * inflation ratio passes the import limits. The package must outlive its devices, which hold a
 * reference to it.
 */
#include "workbook/zip_package.h"

#include "workbook/import_limits.h"

#include <zip.h>

namespace tavlo {

namespace {

// One part, inflated as it is read.
class ZipPartDevice : public QIODevice {
 public:
  ZipPartDevice(ZipPackage& package, zip_file_t* file, qint64 compressedSize, qint64 size)
      : package_(package), file_(file), compressedSize_(compressedSize), size_(size) {
    // Opened here so that read() works as soon as open() returns the device.
    QIODevice::open(QIODevice::ReadOnly);
  }
  ~ZipPartDevice() override { zip_fclose(file_); }

  bool isSequential() const override { return true; }
  qint64 size() const override { return size_; }

 protected:
  qint64 readData(char* data, qint64 maxSize) override {
    // Once failed, every later read fails too.
    if (failed_) return -1;
    const zip_int64_t got = zip_fread(file_, data, static_cast<zip_uint64_t>(maxSize));
    if (got < 0) return fail(ZipPackage::Error::Corrupt);
    inflated_ += got;
    package_.addInflated(got);
    // The total is shared by all parts, so many small parts cannot add up past the bound either.
    if (package_.inflatedTotal() > kMaxInflatedBytes) return fail(ZipPackage::Error::TooBig);
    // Only after the first kInflateRatioFreeBytes: with a compressed size of 1000 and a ratio of
    // 100, reads fail once 100,100 bytes are inflated. An unknown compressed size (0) fails right
    // after the free bytes.
    if (inflated_ > kInflateRatioFreeBytes && inflated_ / kMaxInflateRatio > compressedSize_)
      return fail(ZipPackage::Error::TooBig);
    return got;
  }
  qint64 writeData(const char*, qint64) override { return -1; }

 private:
  qint64 fail(ZipPackage::Error error) {
    failed_ = true;
    package_.setError(error);
    return -1;
  }

  ZipPackage& package_;
  zip_file_t* file_;
  qint64 compressedSize_;
  qint64 size_;
  qint64 inflated_ = 0;
  bool failed_ = false;
};

QByteArray partName(const QString& name) {
  QString bare = name;
  while (bare.startsWith(u'/')) bare.remove(0, 1);
  return bare.toUtf8();
}

}  // namespace

ZipPackage::ZipPackage(QByteArrayView bytes) {
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* source =
      zip_source_buffer_create(bytes.data(), static_cast<zip_uint64_t>(bytes.size()), 0, &error);
  if (source) {
    archive_ = zip_open_from_source(source, ZIP_RDONLY, &error);
    // On success the archive owns the source; only a failed open leaves it to be freed here.
    if (!archive_) zip_source_free(source);
  }
  if (!archive_) error_ = Error::Corrupt;
  zip_error_fini(&error);
}

ZipPackage::~ZipPackage() {
  if (archive_) zip_discard(archive_);
}

long long ZipPackage::locate(const QString& name) const {
  if (!archive_) return -1;
  return zip_name_locate(archive_, partName(name).constData(), ZIP_FL_NOCASE);
}

bool ZipPackage::contains(const QString& name) const {
  return locate(name) >= 0;
}

std::unique_ptr<QIODevice> ZipPackage::open(const QString& name) {
  const long long index = locate(name);
  if (index < 0) {
    error_ = Error::NotFound;
    return nullptr;
  }
  zip_stat_t stat;
  zip_stat_init(&stat);
  if (zip_stat_index(archive_, static_cast<zip_uint64_t>(index), 0, &stat) != 0) {
    error_ = Error::Corrupt;
    return nullptr;
  }
  if ((stat.valid & ZIP_STAT_ENCRYPTION_METHOD) && stat.encryption_method != ZIP_EM_NONE) {
    error_ = Error::Encrypted;
    return nullptr;
  }
  zip_file_t* file = zip_fopen_index(archive_, static_cast<zip_uint64_t>(index), 0);
  if (!file) {
    const int code = zip_error_code_zip(zip_get_error(archive_));
    error_ = code == ZIP_ER_NOPASSWD || code == ZIP_ER_ENCRNOTSUPP || code == ZIP_ER_WRONGPASSWD
                 ? Error::Encrypted
                 : Error::Corrupt;
    return nullptr;
  }
  const qint64 compressed =
      (stat.valid & ZIP_STAT_COMP_SIZE) ? static_cast<qint64>(stat.comp_size) : 0;
  // A size too large for qint64 counts as unknown (0), like a missing one.
  const qint64 size = (stat.valid & ZIP_STAT_SIZE) && stat.size < (zip_uint64_t{1} << 62)
                          ? static_cast<qint64>(stat.size)
                          : 0;
  return std::make_unique<ZipPartDevice>(*this, file, compressed, size);
}

QByteArray ZipPackage::readAll(const QString& name, qint64 maxBytes) {
  std::unique_ptr<QIODevice> device = open(name);
  if (!device) return {};
  QByteArray bytes;
  char buffer[16384];
  for (;;) {
    const qint64 got = device->read(buffer, sizeof buffer);
    if (got < 0) {
      // A read can fail without setting an error, for example when maxSize is invalid; that case
      // counts as Corrupt.
      if (error_ == Error::None) error_ = Error::Corrupt;
      return {};
    }
    if (got == 0) break;
    if (bytes.size() + got > maxBytes) {
      error_ = Error::TooBig;
      return {};
    }
    bytes.append(buffer, got);
  }
  return bytes;
}

}  // namespace tavlo
