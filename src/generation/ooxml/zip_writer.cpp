// Zip layout written: for each part a local file header with its sizes and
// CRC (known, since parts are compressed before writing), the deflate data,
// then the central directory and its end record. No data descriptors, no
// zip64: a part above 4 GiB is refused.
#include "generation/ooxml/zip_writer.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <functional>
#include <stdexcept>

namespace tabrivo::generation::ooxml::detail {

namespace {

// 1 January 2020, 00:00, in DOS form; a fixed time keeps output reproducible.
constexpr std::uint16_t kDosTime = 0;
// Years since 1980 sit from bit 9, the month from bit 5 and the day below: 40 * 512 + 32 + 1 =
// 20513.
constexpr std::uint16_t kDosDate = ((2020 - 1980) << 9) | (1 << 5) | 1;

// Writes the low byte first whatever the host's byte order, as zip requires.
void put16(std::string& out, std::uint32_t value) {
  out += static_cast<char>(value & 0xFF);
  out += static_cast<char>((value >> 8) & 0xFF);
}
void put32(std::string& out, std::uint32_t value) {
  put16(out, value & 0xFFFF);
  put16(out, value >> 16);
}

// The limit stops one short of the 32-bit maximum, because 0xFFFFFFFF in a size or offset field
// means zip64 and ZipReader refuses it.
std::uint32_t narrow32(std::uint64_t value, const std::string& what) {
  if (value > 0xFFFFFFFEULL) throw std::runtime_error("zip: " + what + " exceeds 4 GiB");
  return static_cast<std::uint32_t>(value);
}

// Hands the archive to the sink strictly front to back, so the target needs no seeking. The
// directory is collected in memory meanwhile, since it follows the last part.
void write_archive(const std::vector<NamedPart>& parts, const std::function<void(const std::string&)>& sink) {
  std::string directory;
  std::uint64_t offset = 0;
  for (const NamedPart& part : parts) {
    const std::uint32_t compressed = narrow32(part.data.compressed_size, part.name);
    const std::uint32_t size = narrow32(part.data.size, part.name);
    // Taken before the header is written, as the directory must point at the header's first byte.
    // If the first part has a 10-byte name and 100 compressed bytes, the second starts at 30 + 10
    // + 100 = 140.
    const std::uint32_t local_offset = narrow32(offset, "archive");
    std::string header;
    put32(header, 0x04034b50);
    put16(header, 20);
    put16(header, 1 << 11);  // names are UTF-8
    // Method 8 is written for every part, so the chunks joined together must form one raw deflate
    // stream.
    put16(header, 8);
    put16(header, kDosTime);
    put16(header, kDosDate);
    put32(header, part.data.crc32);
    put32(header, compressed);
    put32(header, size);
    put16(header, static_cast<std::uint32_t>(part.name.size()));
    put16(header, 0);
    header += part.name;
    sink(header);
    offset += header.size();
    for (const std::string& chunk : part.data.chunks) sink(chunk);
    // Advances by the declared size without counting the chunks; they must add up to exactly
    // compressed_size or all later offsets are wrong.
    offset += compressed;

    put32(directory, 0x02014b50);
    put16(directory, 20);
    put16(directory, 20);
    put16(directory, 1 << 11);
    put16(directory, 8);
    put16(directory, kDosTime);
    put16(directory, kDosDate);
    put32(directory, part.data.crc32);
    put32(directory, compressed);
    put32(directory, size);
    put16(directory, static_cast<std::uint32_t>(part.name.size()));
    put16(directory, 0);
    put16(directory, 0);
    put16(directory, 0);
    put16(directory, 0);
    put32(directory, 0);
    put32(directory, local_offset);
    directory += part.name;
  }
  // At this point offset is the end of the last part, which is where the directory begins.
  const std::uint32_t directory_offset = narrow32(offset, "archive");
  std::string end;
  put32(end, 0x06054b50);
  put16(end, 0);
  put16(end, 0);
  put16(end, static_cast<std::uint32_t>(parts.size()));
  put16(end, static_cast<std::uint32_t>(parts.size()));
  put32(end, narrow32(directory.size(), "directory"));
  put32(end, directory_offset);
  // No archive comment, so the end record is the last 22 bytes and a backward search finds it at
  // once.
  put16(end, 0);
  sink(directory);
  sink(end);
}

}  // namespace

// Appends to out, but the stored offsets count from the first part, so they match positions in the
// string only if it was empty before.
void write_zip(const std::vector<NamedPart>& parts, std::string& out) {
  write_archive(parts, [&out](const std::string& bytes) { out += bytes; });
}

// Writes from the file's current position and leaves flushing and closing to the caller. A short
// write throws, with the bytes already written left in the file.
void write_zip(const std::vector<NamedPart>& parts, std::FILE* file) {
  write_archive(parts, [file](const std::string& bytes) {
    if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size())
      throw std::runtime_error(std::string("write failed: ") + std::strerror(errno));
  });
}

}  // namespace tabrivo::generation::ooxml::detail
