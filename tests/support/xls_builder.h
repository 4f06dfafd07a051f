// Builds BIFF8 workbooks for tests: records written byte by byte in the test
// and wrapped in a minimal compound file (version 3, 512-byte sectors, the
// Workbook stream in regular sectors). Independent of production code.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tabrivo::testing {

using Bytes = std::vector<std::uint8_t>;

void put_u8(Bytes& out, std::uint32_t value);
void put_u16(Bytes& out, std::uint32_t value);
void put_u32(Bytes& out, std::uint32_t value);
void put_f64(Bytes& out, double value);

// A record: type, length, data.
Bytes biff_record(std::uint16_t type, const Bytes& data);
// A BIFF8 XLUnicodeString: 16-bit count, flags, characters. Non-ASCII
// texts (given as UTF-16 code units) are written uncompressed.
Bytes biff_string(std::u16string_view text);

// One worksheet: its name and the records between its BOF and EOF.
struct BiffSheet {
  std::u16string name;
  Bytes records;
};

// The Workbook stream: globals (BOF, extra global records such as FORMAT,
// XF, DATEMODE, SST, then BOUNDSHEETs with the right offsets, EOF) and the
// sheet substreams.
Bytes biff_workbook_stream(const Bytes& global_records, const std::vector<BiffSheet>& sheets);

// The compound file holding `stream` under `stream_name`. The stream is
// padded to 4096 bytes so it lives in regular sectors.
struct CompoundFileImage {
  Bytes bytes;
  std::uint32_t stream_sectors = 0;  // sectors 0..n-1 hold the stream
  // Offset in `bytes` of the FAT entry of `sector` (to corrupt chains).
  std::size_t fat_entry_offset(std::uint32_t sector) const;
};
CompoundFileImage compound_file(std::u16string_view stream_name, Bytes stream);

}  // namespace tabrivo::testing
