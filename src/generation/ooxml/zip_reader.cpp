// Zip central directory and entries. Read: end of central directory record,
// central directory file headers, local file headers; methods stored (0) and
// deflate (8). Zip64 and encryption are refused; .xlsx files do not need them.
#include "generation/ooxml/zip_reader.h"

#include <libdeflate.h>

#include <memory>
#include <stdexcept>

namespace tabrivo::generation::ooxml::detail {

namespace {

// Little-endian: bytes 50 4B read as 0x4B50. The 64-bit position keeps the bounds sum from
// wrapping for offsets built from the archive's 32-bit fields.
std::uint32_t u16(std::span<const std::uint8_t> bytes, std::uint64_t at) {
  if (at + 2 > bytes.size()) throw std::runtime_error("zip: truncated record");
  return static_cast<std::uint32_t>(bytes[at] | (bytes[at + 1] << 8));
}

std::uint32_t u32(std::span<const std::uint8_t> bytes, std::uint64_t at) {
  return u16(bytes, at) | (u16(bytes, at + 2) << 16);
}

}  // namespace

// Only the directory is read here; local headers and data are checked when an entry is read.
ZipReader::ZipReader(std::span<const std::uint8_t> archive) : archive_(archive) {
  constexpr std::uint32_t kEndSignature = 0x06054b50;
  constexpr std::uint32_t kCentralSignature = 0x02014b50;
  if (archive.size() < 22) throw std::runtime_error("zip: file too short");
  // The end record sits in the last 22 + 65535 (comment) bytes.
  std::uint64_t end = archive.size() - 22;
  const std::uint64_t lowest = archive.size() > 22 + 65535 ? archive.size() - 22 - 65535 : 0;
  // Searches backwards, because a trailing comment of unknown length may follow the end record:
  // with a 10-byte comment the signature is found after ten steps. The size check above keeps the
  // start position from wrapping below zero.
  while (u32(archive, end) != kEndSignature) {
    if (end == lowest) throw std::runtime_error("zip: no end of central directory");
    --end;
  }
  const std::uint32_t count = u16(archive, end + 10);
  const std::uint64_t directory = u32(archive, end + 16);
  std::uint64_t at = directory;
  for (std::uint32_t idx = 0; idx < count; ++idx) {
    if (u32(archive, at) != kCentralSignature) throw std::runtime_error("zip: bad central directory");
    Entry entry;
    const std::uint32_t flags = u16(archive, at + 8);
    if ((flags & 1) != 0) throw std::runtime_error("zip: encrypted entry");
    entry.method = static_cast<std::uint16_t>(u16(archive, at + 10));
    entry.crc = u32(archive, at + 16);
    entry.compressed_size = u32(archive, at + 20);
    entry.size = u32(archive, at + 24);
    const std::uint32_t name_length = u16(archive, at + 28);
    const std::uint32_t extra_length = u16(archive, at + 30);
    const std::uint32_t comment_length = u16(archive, at + 32);
    entry.local_header = u32(archive, at + 42);
    // All ones in one of these fields is the zip64 mark for a value stored elsewhere, not a real
    // size or offset.
    if (entry.size == 0xFFFFFFFF || entry.compressed_size == 0xFFFFFFFF || entry.local_header == 0xFFFFFFFF)
      throw std::runtime_error("zip: zip64 entries are not supported");
    // The name is copied through a raw pointer, without the checks of u16 and u32, so its end must
    // be tested first.
    if (at + 46 + name_length > archive.size()) throw std::runtime_error("zip: truncated name");
    entry.name.assign(reinterpret_cast<const char*>(archive.data() + at + 46), name_length);
    entries_.push_back(std::move(entry));
    // The next header follows 46 fixed bytes and three variable fields: a 15-byte name with no
    // extra data or comment advances by 61. A wrong length is caught by the next signature or
    // bounds check.
    at += 46ULL + name_length + extra_length + comment_length;
  }
}

bool ZipReader::contains(std::string_view name) const {
  for (const Entry& entry : entries_)
    if (entry.name == name) return true;
  return false;
}

// Sizes, method and CRC come from the central directory; the local header only serves to locate
// the data. If a name occurs twice, the last directory entry wins.
std::string ZipReader::read(std::string_view name, std::uint64_t limit) const {
  const Entry* found = nullptr;
  for (const Entry& entry : entries_)
    if (entry.name == name) found = &entry;
  if (found == nullptr) throw std::runtime_error("zip: missing entry " + std::string(name));
  // Tested before the output is allocated, so a huge declared size costs no memory.
  if (found->size > limit) throw std::runtime_error("zip: entry too large " + std::string(name));
  const std::uint64_t header = found->local_header;
  if (u32(archive_, header) != 0x04034b50) throw std::runtime_error("zip: bad local header for " + found->name);
  // The local header's own name and extra lengths are used, as its extra field may differ in
  // length from the directory's. With a header at 0, a 15-byte name and no extra data, the data
  // starts at 45.
  const std::uint64_t data = header + 30 + u16(archive_, header + 26) + u16(archive_, header + 28);
  // The first comparison must come first: the subtraction is unsigned and would wrap if data lay
  // past the end.
  if (data > archive_.size() || found->compressed_size > archive_.size() - data)
    throw std::runtime_error("zip: truncated entry " + found->name);
  const auto* source = archive_.data() + data;
  std::string out(found->size, '\0');
  if (found->method == 0) {
    // Only compressed_size was checked against the archive, while the copy below takes size bytes,
    // so the two must agree.
    if (found->compressed_size != found->size) throw std::runtime_error("zip: bad stored size " + found->name);
    out.assign(reinterpret_cast<const char*>(source), found->size);
  } else if (found->method == 8) {
    std::unique_ptr<libdeflate_decompressor, decltype(&libdeflate_free_decompressor)> inflater(
        libdeflate_alloc_decompressor(), &libdeflate_free_decompressor);
    if (!inflater) throw std::bad_alloc();
    // With a null pointer for the actual output size, libdeflate succeeds only if the stream fills
    // the buffer exactly; a shorter or longer result is an error.
    const auto result = libdeflate_deflate_decompress(inflater.get(), source, found->compressed_size, out.data(),
                                                      out.size(), nullptr);
    if (result != LIBDEFLATE_SUCCESS) throw std::runtime_error("zip: damaged entry " + found->name);
  } else {
    throw std::runtime_error("zip: unsupported method in " + found->name);
  }
  // The CRC covers the uncompressed bytes, so this one check serves both methods.
  if (libdeflate_crc32(0, out.data(), out.size()) != found->crc)
    throw std::runtime_error("zip: CRC mismatch in " + found->name);
  return out;
}

}  // namespace tabrivo::generation::ooxml::detail
