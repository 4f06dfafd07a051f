/*
 * Builds small .xls files in memory for tests, in two layers. The biff functions turn texts and
 * record bodies into one workbook stream, and compound_file wraps such a stream in a container of
 * 512-byte sectors: header, stream, directory, FAT. Both layers write through the little-endian
 * put helpers, which only append, so the order of the calls is the layout of the file. The result
 * keeps its stream sector count, from which fat_entry_offset finds single FAT entries.
 */
#include "xls_builder.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace tabrivo::testing {
namespace {

constexpr std::uint32_t kSector = 512;
constexpr std::uint32_t kEndOfChain = 0xFFFFFFFE;
constexpr std::uint32_t kFreeSector = 0xFFFFFFFF;
constexpr std::uint32_t kFatSector = 0xFFFFFFFD;
constexpr std::uint32_t kNoStream = 0xFFFFFFFF;

// Appends one 128-byte entry, so four fill a sector. The name field is 64 bytes with its closing
// zero, which leaves room for 31 characters. The stored length is in bytes and counts that zero:
// "Root Entry" gives (10 + 1) * 2 = 22. An empty name gives 0 and marks an unused entry.
void put_directory_entry(Bytes& out, std::u16string_view name, std::uint8_t type, std::uint32_t child,
                         std::uint32_t start, std::uint32_t size) {
  const std::size_t begin = out.size();
  for (const char16_t c : name) put_u16(out, c);
  out.resize(begin + 64, 0);
  put_u16(out, name.empty() ? 0 : static_cast<std::uint32_t>((name.size() + 1) * 2));
  put_u8(out, type);
  put_u8(out, 1);  // black
  put_u32(out, kNoStream);
  put_u32(out, kNoStream);
  put_u32(out, child);
  out.resize(begin + 116, 0);
  put_u32(out, start);
  put_u32(out, size);
  put_u32(out, 0);
}

}  // namespace

void put_u8(Bytes& out, std::uint32_t value) { out.push_back(static_cast<std::uint8_t>(value)); }
void put_u16(Bytes& out, std::uint32_t value) {
  put_u8(out, value & 0xFF);
  put_u8(out, (value >> 8) & 0xFF);
}
void put_u32(Bytes& out, std::uint32_t value) {
  put_u16(out, value & 0xFFFF);
  put_u16(out, value >> 16);
}
// Copies the bit pattern and writes the low half first, so the bytes come out the same on any host
// byte order.
void put_f64(Bytes& out, double value) {
  std::uint64_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  put_u32(out, static_cast<std::uint32_t>(bits));
  put_u32(out, static_cast<std::uint32_t>(bits >> 32));
}

// The length field has 16 bits and put_u16 drops higher ones, so the body must stay below 65536
// bytes.
Bytes biff_record(std::uint16_t type, const Bytes& data) {
  Bytes out;
  put_u16(out, type);
  put_u16(out, static_cast<std::uint32_t>(data.size()));
  out.insert(out.end(), data.begin(), data.end());
  return out;
}

// One character above 0xFF switches the whole text to two bytes each. The count is in characters
// either way: u"ab" becomes 02 00 00 61 62.
Bytes biff_string(std::u16string_view text) {
  bool wide = false;
  for (const char16_t c : text) wide = wide || c > 0xFF;
  Bytes out;
  put_u16(out, static_cast<std::uint32_t>(text.size()));
  put_u8(out, wide ? 1 : 0);
  for (const char16_t c : text) {
    if (wide) {
      put_u16(out, c);
    } else {
      put_u8(out, c);
    }
  }
  return out;
}

Bytes biff_workbook_stream(const Bytes& global_records, const std::vector<BiffSheet>& sheets) {
  auto bof = [](std::uint32_t kind) {
    Bytes data;
    put_u16(data, 0x0600);
    put_u16(data, kind);
    data.resize(16, 0);
    return biff_record(0x0809, data);
  };
  Bytes stream = bof(0x0005);
  stream.insert(stream.end(), global_records.begin(), global_records.end());
  std::vector<std::size_t> offset_positions;
  for (const auto& sheet : sheets) {
    Bytes data;
    put_u32(data, 0);  // patched below
    put_u8(data, 0);
    put_u8(data, 0);
    bool wide = false;
    for (const char16_t c : sheet.name) wide = wide || c > 0xFF;
    // The name's length gets a single byte here, unlike the two bytes in biff_string, so that
    // function cannot be used for it.
    put_u8(data, static_cast<std::uint32_t>(sheet.name.size()));
    put_u8(data, wide ? 1 : 0);
    for (const char16_t c : sheet.name) {
      if (wide) {
        put_u16(data, c);
      } else {
        put_u8(data, c);
      }
    }
    // Taken before the record is appended: the 4 skips its type and length and lands on the
    // placeholder offset.
    offset_positions.push_back(stream.size() + 4);
    const Bytes record = biff_record(0x0085, data);
    stream.insert(stream.end(), record.begin(), record.end());
  }
  const Bytes eof = biff_record(0x000A, {});
  stream.insert(stream.end(), eof.begin(), eof.end());
  for (std::size_t idx = 0; idx < sheets.size(); ++idx) {
    // The sheet's first record starts where the stream ends now, so its offset is known only at
    // this point and is written back into the placeholder, low byte first.
    const auto offset = static_cast<std::uint32_t>(stream.size());
    for (int byte = 0; byte < 4; ++byte) {
      stream[offset_positions[idx] + static_cast<std::size_t>(byte)] = static_cast<std::uint8_t>(offset >> (8 * byte));
    }
    const Bytes sheet_bof = bof(0x0010);
    stream.insert(stream.end(), sheet_bof.begin(), sheet_bof.end());
    stream.insert(stream.end(), sheets[idx].records.begin(), sheets[idx].records.end());
    stream.insert(stream.end(), eof.begin(), eof.end());
  }
  return stream;
}

std::size_t CompoundFileImage::fat_entry_offset(std::uint32_t sector) const {
  // The FAT sectors follow the stream sectors and the directory sector.
  return std::size_t{stream_sectors + 2} * kSector + std::size_t{sector} * 4;
}

CompoundFileImage compound_file(std::u16string_view stream_name, Bytes stream) {
  // Streams below the 4096-byte cutoff written in the header would belong in a mini stream, which
  // is not built here. Shorter ones are therefore padded and declared as 4096 bytes. Longer ones
  // keep their size and only fill up their last sector: 5000 bytes take 10 sectors.
  const auto stream_size = static_cast<std::uint32_t>(std::max<std::size_t>(stream.size(), 4096));
  stream.resize((stream_size + kSector - 1) / kSector * kSector, 0);
  const auto stream_sectors = static_cast<std::uint32_t>(stream.size() / kSector);
  const std::uint32_t directory_sector = stream_sectors;
  // Also the number of sectors before the FAT. One FAT sector describes 128 sectors, itself
  // included: 126 stream sectors still fit with one, 127 need two.
  const std::uint32_t fat_sector = stream_sectors + 1;
  // As many FAT sectors as the stream, the directory and they themselves
  // need, all listed in the header (a workbook with thousands of sheets
  // needs more than one).
  std::uint32_t fat_sectors = 1;
  while (fat_sector + fat_sectors > fat_sectors * (kSector / 4)) ++fat_sectors;
  // The list starts at byte 76 of the header, and 76 + 109 * 4 = 512 fills it exactly.
  if (fat_sectors > 109) throw std::length_error("test stream too large for the header's FAT list");

  Bytes out;
  put_u32(out, 0xE011CFD0);
  put_u32(out, 0xE11AB1A1);
  out.resize(24, 0);
  put_u16(out, 0x003E);
  put_u16(out, 3);
  put_u16(out, 0xFFFE);
  put_u16(out, 9);
  put_u16(out, 6);
  out.resize(44, 0);
  put_u32(out, fat_sectors);
  put_u32(out, directory_sector);
  put_u32(out, 0);
  put_u32(out, 4096);
  put_u32(out, kEndOfChain);  // no mini FAT
  put_u32(out, 0);
  put_u32(out, kEndOfChain);  // no DIFAT sectors
  put_u32(out, 0);
  // Sector numbers start after the header, so sector 0 lies at byte 512 of the file.
  for (std::uint32_t k = 0; k < fat_sectors; ++k) put_u32(out, fat_sector + k);
  while (out.size() < kSector) put_u32(out, kFreeSector);

  out.insert(out.end(), stream.begin(), stream.end());

  Bytes directory;
  // The child number 1 is the position of the next entry, the stream; without it a reader could
  // not reach the stream from the root.
  put_directory_entry(directory, u"Root Entry", 5, 1, kEndOfChain, 0);
  put_directory_entry(directory, stream_name, 2, kNoStream, 0, stream_size);
  put_directory_entry(directory, u"", 0, kNoStream, 0, 0);
  put_directory_entry(directory, u"", 0, kNoStream, 0, 0);
  out.insert(out.end(), directory.begin(), directory.end());

  Bytes fat;
  // Each entry names the sector that follows it: with 8 sectors, entries 0 to 6 hold 1 to 7 and
  // entry 7 ends the chain. The entries for the directory and the FAT must come after these, in
  // the order the sectors lie in the file.
  for (std::uint32_t sector = 0; sector < stream_sectors; ++sector) {
    put_u32(fat, sector + 1 < stream_sectors ? sector + 1 : kEndOfChain);
  }
  put_u32(fat, kEndOfChain);  // directory
  for (std::uint32_t k = 0; k < fat_sectors; ++k) put_u32(fat, kFatSector);
  while (fat.size() % kSector != 0) put_u32(fat, kFreeSector);
  out.insert(out.end(), fat.begin(), fat.end());
  return {std::move(out), stream_sectors};
}

}  // namespace tabrivo::testing
