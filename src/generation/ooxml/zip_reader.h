// Reads the entries of a zip archive held in memory (an .xlsx package).
// Every offset and length read from the archive is checked, because the file
// comes from outside.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tabrivo::generation::ooxml::detail {

class ZipReader {
 public:
  // Keeps a view of `archive`; the bytes must outlive the reader. Throws
  // std::runtime_error when the central directory is unreadable.
  explicit ZipReader(std::span<const std::uint8_t> archive);

  bool contains(std::string_view name) const;
  // The entry's bytes, inflated and CRC-checked. Throws std::runtime_error
  // when it is missing, damaged or larger than `limit` bytes.
  std::string read(std::string_view name, std::uint64_t limit = kDefaultLimit) const;

  static constexpr std::uint64_t kDefaultLimit = 1ULL << 31;

 private:
  struct Entry {
    std::string name;
    std::uint16_t method = 0;
    std::uint32_t crc = 0;
    std::uint64_t compressed_size = 0;
    std::uint64_t size = 0;
    std::uint64_t local_header = 0;
  };
  std::span<const std::uint8_t> archive_;
  std::vector<Entry> entries_;
};

}  // namespace tabrivo::generation::ooxml::detail
