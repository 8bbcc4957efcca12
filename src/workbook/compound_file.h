// An OLE2 compound file held in memory (the container of .xls workbooks): its streams found
// by name among the root storage's children and read whole. Every sector number, chain and
// size read from the file is checked against the file, so a broken or hostile file gives an
// error, never a read outside it or an endless chain.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <cstdint>
#include <optional>
#include <vector>

namespace tavlo {

class CompoundFile {
 public:
  // Whether bytes start with the compound file signature.
  static bool hasSignature(QByteArrayView bytes);

  // The bytes must outlive the object.
  explicit CompoundFile(QByteArrayView bytes);

  bool isOpen() const { return open_; }
  // A stream directly in the root storage, its name in any letter case.
  bool hasStream(QStringView name) const { return find(name) >= 0; }
  // The stream's bytes; nullopt when it is missing, broken or longer than maxBytes.
  std::optional<QByteArray> readStream(QStringView name, qint64 maxBytes) const;

 private:
  struct Entry {
    QString name;
    int type = 0;  // 1 storage, 2 stream, 5 root
    std::uint32_t left = 0, right = 0, child = 0;
    std::uint32_t start = 0;
    std::uint64_t size = 0;
  };

  bool load();
  int find(QStringView name) const;
  std::uint32_t u32(qint64 offset) const;
  // A chain of sectors through a table; empty with ok false when the chain is broken.
  std::vector<std::uint32_t> chain(const std::vector<std::uint32_t>& table, std::uint32_t start,
                                   std::size_t limit, bool& ok) const;
  // Appends sector n of the file, or fewer bytes when the file ends inside it; false when the
  // sector lies wholly outside the file.
  bool appendSector(std::uint32_t n, QByteArray& out) const;
  std::optional<QByteArray> readChain(std::uint32_t start, std::uint64_t size) const;

  QByteArrayView bytes_;
  bool open_ = false;
  int majorVersion_ = 3;
  qint64 sectorSize_ = 512;
  qint64 miniSectorSize_ = 64;
  std::uint32_t miniCutoff_ = 4096;
  std::uint32_t sectorCount_ = 0;
  std::vector<std::uint32_t> fat_;
  std::vector<std::uint32_t> miniFat_;
  std::vector<Entry> entries_;
  std::vector<int> rootChildren_;
};

}  // namespace tavlo
