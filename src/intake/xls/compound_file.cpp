#include "intake/xls/compound_file.h"

#include <algorithm>
#include <cstring>

namespace tabrivo::intake::xls {
namespace {

constexpr std::uint8_t kSignature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
constexpr std::uint32_t kEndOfChain = 0xFFFFFFFE;
constexpr std::uint32_t kFreeSector = 0xFFFFFFFF;
constexpr std::uint32_t kMaxRegularSector = 0xFFFFFFFA;
constexpr std::size_t kHeaderSize = 512;
constexpr std::size_t kHeaderDifatCount = 109;
constexpr std::size_t kDirectoryEntrySize = 128;
constexpr std::uint8_t kStreamEntry = 2;
constexpr std::uint8_t kRootEntry = 5;

std::uint16_t u16(std::span<const std::uint8_t> bytes, std::size_t offset) {
  return static_cast<std::uint16_t>(bytes[offset] | (bytes[offset + 1] << 8));
}
std::uint32_t u32(std::span<const std::uint8_t> bytes, std::size_t offset) {
  return static_cast<std::uint32_t>(bytes[offset]) | (static_cast<std::uint32_t>(bytes[offset + 1]) << 8) |
         (static_cast<std::uint32_t>(bytes[offset + 2]) << 16) |
         (static_cast<std::uint32_t>(bytes[offset + 3]) << 24);
}

char16_t fold(char16_t c) { return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - 32) : c; }

}  // namespace

CompoundFile::CompoundFile(std::span<const std::uint8_t> bytes) : bytes_(bytes) {
  if (bytes.size() < kHeaderSize || std::memcmp(bytes.data(), kSignature, sizeof kSignature) != 0) {
    throw CompoundFileError("not a compound file");
  }
  const std::uint16_t sector_shift = u16(bytes, 30);
  const std::uint16_t mini_shift = u16(bytes, 32);
  if ((sector_shift != 9 && sector_shift != 12) || mini_shift != 6) {
    throw CompoundFileError("unsupported sector size");
  }
  sector_size_ = 1U << sector_shift;
  mini_sector_size_ = 1U << mini_shift;
  // Some writers leave out the zero padding of the last sector (or of the
  // header sector of a 4096-byte-sector file); spreadsheet programs read
  // the missing bytes as zeros, and so do we.
  const std::size_t body = bytes.size() - std::min<std::size_t>(bytes.size(), sector_size_);
  if (bytes.size() < sector_size_ || body % sector_size_ != 0) {
    const std::size_t whole = std::max<std::size_t>(sector_size_, sector_size_ + (body + sector_size_ - 1) / sector_size_ * sector_size_);
    padded_.assign(bytes.begin(), bytes.end());
    padded_.resize(whole, 0);
    bytes_ = padded_;
  }
  // Sector 0 starts after a header that takes one sector.
  sector_count_ = static_cast<std::uint32_t>(
      std::min<std::uint64_t>((bytes_.size() - sector_size_) / sector_size_, kMaxRegularSector));
  const std::uint32_t fat_sector_count = u32(bytes_, 44);
  const std::uint32_t first_directory = u32(bytes_, 48);
  mini_cutoff_ = u32(bytes_, 56);
  const std::uint32_t first_mini_fat = u32(bytes_, 60);
  std::uint32_t difat_sector = u32(bytes_, 68);
  const std::uint32_t difat_count = u32(bytes_, 72);
  if (fat_sector_count > sector_count_ || difat_count > sector_count_) {
    throw CompoundFileError("FAT larger than the file");
  }

  // The DIFAT: 109 FAT sector numbers in the header, then a chain of DIFAT
  // sectors whose last entry points to the next. A DIFAT that ends before
  // the header's FAT sector count is read as far as it goes: the entries it
  // lacks cover sectors past the end of the file, which no chain may use.
  std::vector<std::uint32_t> fat_sectors;
  for (std::size_t idx = 0; idx < kHeaderDifatCount && fat_sectors.size() < fat_sector_count; ++idx) {
    fat_sectors.push_back(u32(bytes_, 76 + idx * 4));
  }
  const std::uint32_t per_difat = sector_size_ / 4 - 1;
  for (std::uint32_t visited = 0; fat_sectors.size() < fat_sector_count; ++visited) {
    if (visited >= difat_count || difat_sector >= sector_count_) break;
    const auto data = sector(difat_sector);
    for (std::uint32_t idx = 0; idx < per_difat && fat_sectors.size() < fat_sector_count; ++idx) {
      fat_sectors.push_back(u32(data, idx * 4));
    }
    difat_sector = u32(data, per_difat * 4);
  }
  fat_.reserve(std::size_t{fat_sector_count} * (sector_size_ / 4));
  for (const std::uint32_t fat_sector : fat_sectors) {
    // An unused DIFAT slot (free, or naming a sector past the end) holds no
    // FAT: its entries read as free, so a chain through them fails below.
    if (fat_sector >= sector_count_) {
      fat_.insert(fat_.end(), sector_size_ / 4, kFreeSector);
      continue;
    }
    const auto data = sector(fat_sector);
    for (std::uint32_t idx = 0; idx < sector_size_ / 4; ++idx) fat_.push_back(u32(data, idx * 4));
  }

  const std::vector<std::uint32_t> directory_sectors = chain(first_directory, fat_);
  for (const std::uint32_t directory_sector : directory_sectors) {
    const auto data = sector(directory_sector);
    for (std::size_t offset = 0; offset + kDirectoryEntrySize <= data.size(); offset += kDirectoryEntrySize) {
      DirectoryEntry entry;
      const std::size_t name_bytes = std::min<std::size_t>(u16(data, offset + 64), 64);
      for (std::size_t pos = 0; pos + 1 < name_bytes; pos += 2) {
        const auto c = static_cast<char16_t>(u16(data, offset + pos));
        if (c == 0) break;
        entry.name.push_back(c);
      }
      entry.type = data[offset + 66];
      entry.start = u32(data, offset + 116);
      // Version 3 files keep only 32 bits of size; the high half may be junk.
      entry.size = sector_size_ == 512 ? u32(data, offset + 120)
                                       : (std::uint64_t{u32(data, offset + 124)} << 32) | u32(data, offset + 120);
      directory_.push_back(std::move(entry));
    }
  }
  if (directory_.empty() || directory_.front().type != kRootEntry) throw CompoundFileError("no root entry");

  if (first_mini_fat <= kMaxRegularSector) {
    for (const std::uint32_t mini_fat_sector : chain(first_mini_fat, fat_)) {
      const auto data = sector(mini_fat_sector);
      for (std::uint32_t idx = 0; idx < sector_size_ / 4; ++idx) mini_fat_.push_back(u32(data, idx * 4));
    }
    // A mini stream whose chain ends before the root entry's size is read
    // as far as it goes; only a stream that needs the missing part fails.
    const DirectoryEntry& root = directory_.front();
    mini_stream_ = read_chain(root.start, root.size, Shortfall::Tolerated);
  }
}

std::span<const std::uint8_t> CompoundFile::sector(std::uint32_t index) const {
  if (index >= sector_count_) throw CompoundFileError("sector " + std::to_string(index) + " beyond the file");
  return bytes_.subspan(std::size_t{index + 1} * sector_size_, sector_size_);
}

std::vector<std::uint32_t> CompoundFile::chain(std::uint32_t start, const std::vector<std::uint32_t>& table) const {
  std::vector<std::uint32_t> sectors;
  std::uint32_t current = start;
  while (current != kEndOfChain) {
    if (current >= table.size()) throw CompoundFileError("chain leaves the allocation table");
    // A chain longer than the table has visited some sector twice.
    if (sectors.size() >= table.size()) throw CompoundFileError("cyclic sector chain");
    sectors.push_back(current);
    current = table[current];
  }
  return sectors;
}

std::vector<std::uint8_t> CompoundFile::read_chain(std::uint32_t start, std::uint64_t size, Shortfall shortfall) const {
  std::vector<std::uint8_t> out;
  const auto sectors = chain(start, fat_);
  if (size > std::uint64_t{sectors.size()} * sector_size_) {
    if (shortfall == Shortfall::Refused) throw CompoundFileError("stream longer than its chain");
    size = std::uint64_t{sectors.size()} * sector_size_;
  }
  out.reserve(size);
  for (const std::uint32_t index : sectors) {
    if (out.size() >= size) break;
    const auto data = sector(index);
    out.insert(out.end(), data.begin(), data.begin() + std::min<std::uint64_t>(data.size(), size - out.size()));
  }
  return out;
}

std::optional<std::vector<std::uint8_t>> CompoundFile::read_stream(std::string_view name) const {
  const auto found = std::find_if(directory_.begin(), directory_.end(), [&](const DirectoryEntry& entry) {
    if (entry.type != kStreamEntry || entry.name.size() != name.size()) return false;
    for (std::size_t idx = 0; idx < name.size(); ++idx) {
      if (fold(entry.name[idx]) != fold(static_cast<char16_t>(name[idx]))) return false;
    }
    return true;
  });
  if (found == directory_.end()) return std::nullopt;
  if (found->size >= mini_cutoff_) return read_chain(found->start, found->size, Shortfall::Refused);

  // Small streams live in the mini stream, in 64-byte sectors.
  const auto sectors = chain(found->start, mini_fat_);
  if (found->size > std::uint64_t{sectors.size()} * mini_sector_size_) {
    throw CompoundFileError("mini stream longer than its chain");
  }
  std::vector<std::uint8_t> out;
  out.reserve(found->size);
  for (const std::uint32_t index : sectors) {
    if (out.size() >= found->size) break;
    const std::uint64_t offset = std::uint64_t{index} * mini_sector_size_;
    if (offset + mini_sector_size_ > mini_stream_.size()) throw CompoundFileError("mini sector beyond the mini stream");
    const std::uint64_t take = std::min<std::uint64_t>(mini_sector_size_, found->size - out.size());
    out.insert(out.end(), mini_stream_.begin() + static_cast<std::ptrdiff_t>(offset),
               mini_stream_.begin() + static_cast<std::ptrdiff_t>(offset + take));
  }
  return out;
}

}  // namespace tabrivo::intake::xls
