// The OLE2 compound file that holds a legacy .xls workbook: its header, FAT
// (through the DIFAT), mini FAT, mini stream and directory, enough to read
// one named stream into memory.
//
// Tolerated as spreadsheet programs tolerate them, since no data is lost: a
// last sector cut short (read as zero-padded), DIFAT slots that are free or
// point past the end, and a mini stream whose chain ends early. Everything
// else is refused.
//
// Every sector number is checked against the file, and every chain walk is
// bounded by the number of sectors, so a cyclic or dangling chain ends in
// CompoundFileError rather than a hang.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <stdexcept>
#include <string_view>
#include <vector>

namespace tabrivo::intake::xls {

class CompoundFileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class CompoundFile {
 public:
  // Throws CompoundFileError when the header, FAT or directory is corrupt.
  explicit CompoundFile(std::span<const std::uint8_t> bytes);
  CompoundFile(const CompoundFile&) = delete;
  CompoundFile& operator=(const CompoundFile&) = delete;

  // The stream named `name` (ASCII case-insensitive) in the root storage;
  // nullopt when there is none. Throws CompoundFileError when its chain is corrupt.
  std::optional<std::vector<std::uint8_t>> read_stream(std::string_view name) const;

 private:
  struct DirectoryEntry {
    std::u16string name;
    std::uint8_t type;
    std::uint32_t start;
    std::uint64_t size;
  };

  std::vector<std::uint32_t> chain(std::uint32_t start, const std::vector<std::uint32_t>& table) const;
  // What a chain shorter than the declared size means.
  enum class Shortfall { Refused, Tolerated };
  std::vector<std::uint8_t> read_chain(std::uint32_t start, std::uint64_t size, Shortfall shortfall) const;
  std::span<const std::uint8_t> sector(std::uint32_t index) const;

  std::span<const std::uint8_t> bytes_;
  std::vector<std::uint8_t> padded_;  // the file with its last sector completed, when it was short
  std::uint32_t sector_size_ = 512;
  std::uint32_t mini_sector_size_ = 64;
  std::uint32_t mini_cutoff_ = 4096;
  std::uint32_t sector_count_ = 0;
  std::vector<std::uint32_t> fat_;
  std::vector<std::uint32_t> mini_fat_;
  std::vector<DirectoryEntry> directory_;
  std::vector<std::uint8_t> mini_stream_;
};

}  // namespace tabrivo::intake::xls
