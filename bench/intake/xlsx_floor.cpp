// The speed floor of an .xlsx sheet read: zlib inflate of the sheet part fed
// straight into expat, counting <c> elements and nothing else. Independent
// of our reader (its own zip directory walk).
//   bench_xlsx_floor FILE [--inflate-only]   (reads xl/worksheets/sheet1.xml)
#include <expat.h>
#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// Assembles little-endian bytes, so 50 4b 05 06 reads as 0x06054b50. The top byte is widened to
// unsigned first, because shifting a promoted int by 24 could reach its sign bit. Callers must
// keep at + 3 inside the buffer.
std::uint32_t u32(const std::vector<unsigned char>& b, std::size_t at) {
  return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (std::uint32_t{b[at + 3]} << 24);
}
std::uint16_t u16(const std::vector<unsigned char>& b, std::size_t at) {
  return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8));
}

// Expat passes back the counter set with XML_SetUserData. The whole name must match, so "cols" or
// a prefixed "x:c" is not counted.
void on_start(void* data, const XML_Char* name, const XML_Char**) {
  if (std::strcmp(name, "c") == 0) ++*static_cast<std::uint64_t*>(data);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  const std::string part = "xl/worksheets/sheet1.xml";
  const bool inflate_only = argc > 2 && std::strcmp(argv[2], "--inflate-only") == 0;
  std::ifstream file(argv[1], std::ios::binary);
  const std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(file)), {});
  // The zip end record takes at least 22 bytes; a trailing archive comment puts it earlier, hence
  // the backward search.
  std::size_t end = bytes.size() - 22;
  while (u32(bytes, end) != 0x06054b50) --end;
  std::size_t at = u32(bytes, end + 16);
  const std::size_t count = u16(bytes, end + 10);
  for (std::size_t idx = 0; idx < count; ++idx) {
    const std::size_t name_length = u16(bytes, at + 28);
    const std::string name(reinterpret_cast<const char*>(&bytes[at + 46]), name_length);
    if (name == part) {
      const std::size_t local = u32(bytes, at + 42);
      // Name and extra lengths come from the local header, since its extra field can differ from
      // the directory's. With local 0, a 24-byte name and no extra, data starts at 54.
      const std::size_t data = local + 30 + u16(bytes, local + 26) + u16(bytes, local + 28);
      z_stream stream{};
      // Negative window bits select raw deflate, as zip members carry no zlib header.
      inflateInit2(&stream, -15);
      stream.next_in = const_cast<unsigned char*>(&bytes[data]);
      stream.avail_in = u32(bytes, at + 20);
      XML_Parser parser = XML_ParserCreate(nullptr);
      std::uint64_t cells = 0;
      XML_SetUserData(parser, &cells);
      XML_SetStartElementHandler(parser, on_start);
      std::vector<char> out(1 << 18);
      int status = Z_OK;
      while (status != Z_STREAM_END) {
        stream.next_out = reinterpret_cast<unsigned char*>(out.data());
        stream.avail_out = static_cast<unsigned>(out.size());
        status = inflate(&stream, Z_NO_FLUSH);
        if (status != Z_OK && status != Z_STREAM_END) return 1;
        // Only the filled part of the reused buffer is passed on, and the last chunk closes the
        // document. With --inflate-only the printed count stays 0.
        if (!inflate_only) XML_Parse(parser, out.data(), static_cast<int>(out.size() - stream.avail_out), status == Z_STREAM_END);
      }
      std::printf("cells: %llu\n", static_cast<unsigned long long>(cells));
      XML_ParserFree(parser);
      inflateEnd(&stream);
      return 0;
    }
    // Entries vary in length: 46 fixed bytes, then name, extra field and comment.
    at += 46 + name_length + u16(bytes, at + 30) + u16(bytes, at + 32);
  }
  return 1;
}
