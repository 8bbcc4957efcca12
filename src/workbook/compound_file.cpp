/*
 * Reads named streams out of a compound file held in memory. The constructor runs load once. It
 * checks the header, gathers the sector allocation table from the header and the DIFAT sectors,
 * reads the directory entries, collects the root's direct children and reads the mini allocation
 * table. readStream then finds a child stream by name and joins its sectors, through the
 * allocation table or, for small streams, through the mini table inside the root's mini stream.
 * Every chain is bounded by a count and every offset is checked, so a damaged file gives false or
 * nullopt.
 */
#include "workbook/compound_file.h"

#include <QtEndian>

#include <algorithm>
#include <cstring>

namespace tavlo {

namespace {

// This link value ends a chain. u32 also returns it for any offset outside the bytes, so a field
// past a truncated header reads as an empty chain.
constexpr std::uint32_t kEndOfChain = 0xFFFFFFFEu;
// The highest number a regular sector may have; larger values are not sectors.
constexpr std::uint32_t kMaxRegularSector = 0xFFFFFFFAu;
constexpr char kSignature[] = "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1";
constexpr qint64 kHeaderBytes = 512;
constexpr qint64 kEntryBytes = 128;
// Caps the number of directory entries read, however long the directory chain is.
constexpr std::size_t kMaxEntries = 1 << 20;

}  // namespace

bool CompoundFile::hasSignature(QByteArrayView bytes) {
  return bytes.size() >= 8 && std::memcmp(bytes.data(), kSignature, 8) == 0;
}

CompoundFile::CompoundFile(QByteArrayView bytes) : bytes_(bytes) {
  open_ = load();
}

std::uint32_t CompoundFile::u32(qint64 offset) const {
  if (offset < 0 || offset + 4 > bytes_.size()) return kEndOfChain;
  return qFromLittleEndian<std::uint32_t>(bytes_.data() + offset);
}

bool CompoundFile::appendSector(std::uint32_t n, QByteArray& out) const {
  // The first sector's span holds the header, so sector n starts at (n + 1) sectors: with 512-byte
  // sectors, sector 0 is at 512. A last sector cut short by the end of the file is appended as far
  // as it goes.
  const qint64 offset = (qint64{n} + 1) * sectorSize_;
  if (n > kMaxRegularSector || offset >= bytes_.size()) return false;
  const qint64 length = std::min(sectorSize_, bytes_.size() - offset);
  out.append(bytes_.data() + offset, length);
  return true;
}

// Follows links from start until kEndOfChain or until cap sectors are taken, so a loop ends at the
// cap with that many sectors. A link that is no index of the table sets ok false and returns an
// empty list.
std::vector<std::uint32_t> CompoundFile::chain(const std::vector<std::uint32_t>& table,
                                               std::uint32_t start, std::size_t limit,
                                               bool& ok) const {
  std::vector<std::uint32_t> sectors;
  ok = true;
  std::uint32_t current = start;
  // Every chain stops at its limit: a chain that loops cannot run on.
  const std::size_t cap = std::min(limit, table.size());
  while (current != kEndOfChain && sectors.size() < cap) {
    if (current >= table.size()) {
      ok = false;
      return {};
    }
    sectors.push_back(current);
    current = table[current];
  }
  return sectors;
}

bool CompoundFile::load() {
  if (!hasSignature(bytes_) || bytes_.size() < kHeaderBytes) return false;
  const auto u16 = [this](qint64 offset) {
    return qFromLittleEndian<std::uint16_t>(bytes_.data() + offset);
  };
  majorVersion_ = u16(0x1A);
  const int sectorShift = u16(0x1E);
  const int miniShift = u16(0x20);
  // Only 512- and 4096-byte sectors are taken, and a mini sector must be smaller than a sector.
  if (sectorShift != 9 && sectorShift != 12) return false;
  if (miniShift < 1 || miniShift >= sectorShift) return false;
  sectorSize_ = qint64{1} << sectorShift;
  miniSectorSize_ = qint64{1} << miniShift;
  miniCutoff_ = u32(0x38);
  // Counts the sectors after the header, a partial last one included: a 2600-byte file with
  // 512-byte sectors has (2600 + 511) / 512 - 1 = 5.
  const qint64 fileSectors = (bytes_.size() + sectorSize_ - 1) / sectorSize_ - 1;
  if (fileSectors <= 0) return false;
  sectorCount_ = static_cast<std::uint32_t>(std::min<qint64>(fileSectors, kMaxRegularSector));

  // The sectors holding the allocation table: 109 in the header, the rest in a chain of
  // DIFAT sectors, each ending with the next one's number.
  const std::uint32_t fatSectorCount = u32(0x2C);
  // The count of allocation sectors may not exceed the file's sectors, which also bounds both
  // gathering loops below.
  if (fatSectorCount > sectorCount_) return false;
  std::vector<std::uint32_t> fatSectors;
  for (int i = 0; i < 109 && fatSectors.size() < fatSectorCount; ++i)
    fatSectors.push_back(u32(0x4C + 4 * i));
  std::uint32_t difat = u32(0x44);
  // A DIFAT sector's last four bytes hold the next DIFAT sector, so a 512-byte one lists 127
  // allocation sectors.
  const qint64 perDifat = sectorSize_ / 4 - 1;
  for (std::uint32_t steps = 0; fatSectors.size() < fatSectorCount; ++steps) {
    // steps stops a DIFAT chain that loops back on itself.
    if (difat >= sectorCount_ || steps > sectorCount_) return false;
    const qint64 base = (qint64{difat} + 1) * sectorSize_;
    for (qint64 i = 0; i < perDifat && fatSectors.size() < fatSectorCount; ++i)
      fatSectors.push_back(u32(base + 4 * i));
    difat = u32(base + 4 * perDifat);
  }
  QByteArray fatBytes;
  for (std::uint32_t sector : fatSectors)
    if (!appendSector(sector, fatBytes)) return false;
  // Entries past the file's sectors are dropped, so every index chain() accepts is a sector within
  // the file.
  const qsizetype fatEntries = std::min<qsizetype>(fatBytes.size() / 4, sectorCount_);
  fat_.resize(static_cast<std::size_t>(fatEntries));
  for (qsizetype i = 0; i < fatEntries; ++i)
    fat_[static_cast<std::size_t>(i)] = qFromLittleEndian<std::uint32_t>(fatBytes.data() + 4 * i);

  bool ok = false;
  // The directory chain starts at the sector the header gives and may be as long as the table. An
  // empty or broken chain fails the open.
  const std::vector<std::uint32_t> directory = chain(fat_, u32(0x30), fat_.size(), ok);
  if (!ok || directory.empty()) return false;
  QByteArray entriesBytes;
  for (std::uint32_t sector : directory)
    if (!appendSector(sector, entriesBytes)) return false;
  const qsizetype count =
      std::min<qsizetype>(entriesBytes.size() / kEntryBytes, static_cast<qsizetype>(kMaxEntries));
  for (qsizetype i = 0; i < count; ++i) {
    const char* e = entriesBytes.constData() + i * kEntryBytes;
    Entry entry;
    // The stored name length is in bytes and counts a terminating null, so 26 bytes give 12
    // characters. It is clamped to the 64-byte name field.
    const int nameBytes = std::clamp<int>(qFromLittleEndian<std::uint16_t>(e + 0x40), 0, 64);
    const int nameUnits = std::max(0, nameBytes / 2 - 1);
    for (int k = 0; k < nameUnits; ++k)
      entry.name += QChar(qFromLittleEndian<std::uint16_t>(e + 2 * k));
    entry.type = static_cast<unsigned char>(e[0x42]);
    entry.left = qFromLittleEndian<std::uint32_t>(e + 0x44);
    entry.right = qFromLittleEndian<std::uint32_t>(e + 0x48);
    entry.child = qFromLittleEndian<std::uint32_t>(e + 0x4C);
    entry.start = qFromLittleEndian<std::uint32_t>(e + 0x74);
    entry.size = qFromLittleEndian<std::uint64_t>(e + 0x78);
    // Version 3 files may leave garbage in the size's high half.
    if (majorVersion_ == 3) entry.size &= 0xFFFFFFFFu;
    entries_.push_back(std::move(entry));
  }
  // The first entry must have type 5, as the root, or the open fails.
  if (entries_.empty() || entries_[0].type != 5) return false;

  // The root's children form a tree through the left and right links.
  std::vector<bool> seen(entries_.size(), false);
  // Walks the left and right links from the root's child with a stack. seen stops a cycle, and ids
  // past the entries, kEndOfChain among them, are skipped. Child links of these entries are not
  // followed, so find() never reaches a stream under another child.
  std::vector<std::uint32_t> pending{entries_[0].child};
  while (!pending.empty()) {
    const std::uint32_t id = pending.back();
    pending.pop_back();
    if (id >= entries_.size() || seen[id]) continue;
    seen[id] = true;
    rootChildren_.push_back(static_cast<int>(id));
    pending.push_back(entries_[id].left);
    pending.push_back(entries_[id].right);
  }

  const std::uint32_t miniFatStart = u32(0x3C);
  // Without a mini table the open still succeeds, but every stream below the cutoff then gives
  // nullopt, because its chain comes back empty.
  if (miniFatStart != kEndOfChain) {
    const std::vector<std::uint32_t> sectors = chain(fat_, miniFatStart, fat_.size(), ok);
    if (!ok) return false;
    QByteArray miniBytes;
    for (std::uint32_t sector : sectors)
      if (!appendSector(sector, miniBytes)) return false;
    miniFat_.resize(static_cast<std::size_t>(miniBytes.size() / 4));
    for (std::size_t i = 0; i < miniFat_.size(); ++i)
      miniFat_[i] = qFromLittleEndian<std::uint32_t>(miniBytes.constData() + 4 * i);
  }
  return true;
}

// Considers stream entries (type 2) only and compares names without case; the first match in walk
// order wins.
int CompoundFile::find(QStringView name) const {
  for (int id : rootChildren_) {
    const Entry& entry = entries_[static_cast<std::size_t>(id)];
    if (entry.type == 2 && entry.name.compare(name, Qt::CaseInsensitive) == 0) return id;
  }
  return -1;
}

std::optional<QByteArray> CompoundFile::readChain(std::uint32_t start, std::uint64_t size) const {
  bool ok = false;
  // For example, 1000 bytes in 512-byte sectors need 2. A chain that ends sooner fails, and the
  // bytes appended beyond size are cut off.
  const std::size_t needed = static_cast<std::size_t>((size + sectorSize_ - 1) / sectorSize_);
  const std::vector<std::uint32_t> sectors = chain(fat_, start, needed, ok);
  if (!ok || sectors.size() < needed) return std::nullopt;
  QByteArray data;
  data.reserve(static_cast<qsizetype>(size));
  for (std::uint32_t sector : sectors)
    if (!appendSector(sector, data)) return std::nullopt;
  if (static_cast<std::uint64_t>(data.size()) < size) return std::nullopt;
  data.truncate(static_cast<qsizetype>(size));
  return data;
}

std::optional<QByteArray> CompoundFile::readStream(QStringView name, qint64 maxBytes) const {
  if (!open_) return std::nullopt;
  const int id = find(name);
  if (id < 0) return std::nullopt;
  const Entry& entry = entries_[static_cast<std::size_t>(id)];
  // No stream can be longer than the file that holds it.
  if (entry.size > static_cast<std::uint64_t>(std::min<qint64>(maxBytes, bytes_.size())))
    return std::nullopt;
  // An empty stream needs no chain, so its start is never read.
  if (entry.size == 0) return QByteArray();
  // Streams at or above the cutoff use regular sectors; smaller ones live in the mini stream.
  if (entry.size >= miniCutoff_) return readChain(entry.start, entry.size);

  // Small streams live in the mini stream, itself a regular stream of the root.
  const Entry& root = entries_[0];
  // The whole mini stream is read again on every call for a small stream.
  if (root.size > static_cast<std::uint64_t>(bytes_.size())) return std::nullopt;
  const std::optional<QByteArray> mini = readChain(root.start, root.size);
  if (!mini) return std::nullopt;
  bool ok = false;
  // For example, 100 bytes with 64-byte mini sectors take 2 mini sectors, cut back to 100 bytes
  // after joining.
  const std::size_t needed =
      static_cast<std::size_t>((entry.size + miniSectorSize_ - 1) / miniSectorSize_);
  const std::vector<std::uint32_t> sectors = chain(miniFat_, entry.start, needed, ok);
  if (!ok || sectors.size() < needed) return std::nullopt;
  QByteArray data;
  for (std::uint32_t sector : sectors) {
    // Mini sector n lies at n mini sectors into the mini stream, with no header to skip, and it
    // must lie wholly inside that stream.
    const qint64 offset = qint64{sector} * miniSectorSize_;
    if (offset + miniSectorSize_ > mini->size()) return std::nullopt;
    data.append(mini->constData() + offset, miniSectorSize_);
  }
  data.truncate(static_cast<qsizetype>(entry.size));
  return data;
}

}  // namespace tavlo
