// The zip layer of the .xlsx packages we read, both the source workbooks
// (streamed by the sheet reader) and the template workbooks the import
// workbook is built from: the central directory, and one entry (stored or
// deflated) streamed in pieces or extracted into memory.
//
// Reads: end of central directory (and its zip64 form), central directory
// headers (with zip64 extra fields), local headers. Every size and offset is
// checked against the archive; an entry's declared size is bounded by a
// deflate ratio and a hard cap and must match what inflates, so a zip bomb
// costs at most its declared size.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace tabrivo::zip {

class ZipError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Deflate cannot compress better than about 1032:1; anything claiming more is
// lying about its size.
inline constexpr std::uint64_t kMaxDeflateRatio = 1100;
// No part of a workbook we can use is larger than this uncompressed.
inline constexpr std::uint64_t kMaxEntrySize = std::uint64_t{3} << 30;

class ZipArchive {
 public:
  // Reads the central directory. Throws ZipError when it is not a zip file.
  explicit ZipArchive(std::span<const std::uint8_t> bytes);

  // Finds an entry by name, compared ASCII case-insensitively as package
  // part names are; a leading '/' is ignored.
  bool contains(std::string_view name) const;

  // Streams an entry's uncompressed bytes in pieces, checking the same
  // bounds, size and CRC as extract(). nullopt when there is no such entry.
  class EntryStream;
  std::optional<EntryStream> stream(std::string_view name) const;

  // The entries' names, lower-cased, in the order of the central directory.
  std::vector<std::string> entry_names() const;

  // Its declared uncompressed size (0 when there is no such entry).
  std::uint64_t declared_size(std::string_view name) const;

  // The entry's uncompressed bytes. nullopt when there is no such entry;
  // throws ZipError when it is corrupt, too large or fails its CRC.
  std::optional<std::string> extract(std::string_view name) const;

 private:
  struct Entry {
    std::string name;  // lower-cased
    std::uint16_t method;
    std::uint32_t crc32;
    std::uint64_t compressed_size;
    std::uint64_t uncompressed_size;
    std::uint64_t local_header_offset;
  };

  const Entry* find(std::string_view name) const;
  // The entry's compressed bytes, after checking its local header and sizes.
  std::span<const std::uint8_t> compressed_data(const Entry& entry) const;
  std::string extract_entry(const Entry& entry) const;

  std::span<const std::uint8_t> bytes_;
  std::vector<Entry> entries_;
};

// A deflated or stored entry read piece by piece (zlib inflate). Throws
// ZipError from read() when the data is corrupt, inflates beyond its
// declared size, ends short of it or fails its CRC.
class ZipArchive::EntryStream {
 public:
  EntryStream(std::span<const std::uint8_t> compressed, bool deflated, std::uint64_t declared_size,
              std::uint32_t crc32, std::string name);
  ~EntryStream();
  EntryStream(EntryStream&& other) noexcept;
  EntryStream& operator=(EntryStream&&) = delete;

  // Fills up to `capacity` bytes; 0 at the end of the entry.
  std::size_t read(char* out, std::size_t capacity);

 private:
  struct Inflater;
  std::unique_ptr<Inflater> inflater_;
};

}  // namespace tabrivo::zip
