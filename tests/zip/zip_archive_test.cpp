/*
 * Builds a small two-entry archive in memory and reads it back whole and in chunks, then
 * overwrites chosen header bytes to see that damage raises ZipError. Both ways of reading must
 * agree on good data and both must fail on bad data. The damage cases rely on the ZIP layout: the
 * end record leads to the central directory, whose first header describes xl/workbook.xml.
 */
#include "zip/zip_archive.h"

#include <gtest/gtest.h>


#include "xlsx_builder.h"

namespace tabrivo::zip {
namespace {

using testing::ZipBuilder;

// The first entry is 5000 repeated letters, deflated; the second is stored because of the false
// argument. Order matters: central_header finds the first entry, which is the one the damage test
// extracts.
std::vector<std::uint8_t> sample_zip() {
  return ZipBuilder().add("xl/workbook.xml", std::string(5000, 'a')).add("Stored.txt", "plain", false).build();
}

// The offset of the first central directory header, as the end record gives it.
std::size_t central_header(const std::vector<std::uint8_t>& zip) {
  // The end record is 22 bytes when no archive comment follows, and the directory offset sits at
  // byte 16 of it, hence 6 from the end.
  const std::size_t field = zip.size() - 6;
  return zip[field] | (zip[field + 1] << 8) | (zip[field + 2] << 16) | (std::size_t{zip[field + 3]} << 24);
}

// Writes low byte first, as ZIP fields are stored: 0x7FFFFFF0 becomes F0 FF FF 7F. The four bytes
// must already exist, since nothing here grows the vector.
void put32(std::vector<std::uint8_t>& bytes, std::size_t offset, std::uint32_t value) {
  for (int idx = 0; idx < 4; ++idx) bytes[offset + static_cast<std::size_t>(idx)] = static_cast<std::uint8_t>(value >> (8 * idx));
}

TEST(ZipArchive, ExtractsDeflatedAndStoredEntriesByCaseInsensitiveName) {
  const auto bytes = sample_zip();
  const ZipArchive archive(bytes);
  EXPECT_EQ(archive.extract("/XL/Workbook.xml"), std::string(5000, 'a'));
  EXPECT_EQ(archive.extract("stored.txt"), "plain");
  // A name that is absent gives an empty optional, not a ZipError.
  EXPECT_EQ(archive.extract("missing.xml"), std::nullopt);

  for (const auto name : {"xl/workbook.xml", "Stored.txt"}) {
    auto stream = archive.stream(name);
    ASSERT_TRUE(stream.has_value());
    std::string streamed;
    // 5000 bytes are six buffers of 777 plus 338, so the text has to be joined from several reads,
    // the last one partial.
    char buffer[777];
    while (const std::size_t length = stream->read(buffer, sizeof buffer)) streamed.append(buffer, length);
    EXPECT_EQ(streamed, archive.extract(name));
  }
}

TEST(ZipArchive, RefusesDamagedArchives) {
  struct Case {
    std::string_view why;
    void (*damage)(std::vector<std::uint8_t>&);
    bool fails_at_open;
  };
  // Offsets added to central_header are fields of that header: 10 method, 16 CRC, 20 compressed
  // size, 24 uncompressed size, 42 local header offset. Those cases leave the end record intact,
  // so opening succeeds and the error appears on reading the entry.
  const Case cases[] = {
      {"not a zip", [](std::vector<std::uint8_t>& b) { b.assign(100, 'x'); }, true},
      {"empty file", [](std::vector<std::uint8_t>& b) { b.clear(); }, true},
      {"truncated to half", [](std::vector<std::uint8_t>& b) { b.resize(b.size() / 2); }, true},
      {"directory offset beyond the file",
       [](std::vector<std::uint8_t>& b) { put32(b, b.size() - 6, 0x7FFFFFF0); }, true},
      {"entry count beyond the directory",
       [](std::vector<std::uint8_t>& b) {
         b[b.size() - 12] = 0xFF;
         b[b.size() - 11] = 0xFF;
         b[b.size() - 14] = 0xFF;
         b[b.size() - 13] = 0xFE;
       },
       true},
      {"declared size beyond any deflate ratio (bomb)",
       [](std::vector<std::uint8_t>& b) { put32(b, central_header(b) + 24, 0xF0000000); }, false},
      {"declared size smaller than the data inflates to",
       [](std::vector<std::uint8_t>& b) { put32(b, central_header(b) + 24, 100); }, false},
      {"declared size larger than the data inflates to",
       [](std::vector<std::uint8_t>& b) { put32(b, central_header(b) + 24, 6000); }, false},
      {"CRC mismatch", [](std::vector<std::uint8_t>& b) { put32(b, central_header(b) + 16, 0x12345678); }, false},
      {"compressed size beyond the file",
       [](std::vector<std::uint8_t>& b) { put32(b, central_header(b) + 20, 0x7FFFFFFF); }, false},
      {"unsupported method", [](std::vector<std::uint8_t>& b) { b[central_header(b) + 10] = 12; }, false},
      {"local header offset wrong", [](std::vector<std::uint8_t>& b) { put32(b, central_header(b) + 42, 7); }, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    auto bytes = sample_zip();
    c.damage(bytes);
    if (c.fails_at_open) {
      EXPECT_THROW(ZipArchive archive(bytes), ZipError);
    } else {
      // Construction stands outside EXPECT_THROW, so an archive refused too early fails the test
      // as well.
      const ZipArchive archive(bytes);
      EXPECT_THROW(archive.extract("xl/workbook.xml"), ZipError);
      // Streamed, the entry fails the same way, never giving more than declared.
      EXPECT_THROW(
          {
            auto stream = archive.stream("xl/workbook.xml");
            char buffer[1024];
            std::size_t total = 0;
            while (std::size_t length = stream->read(buffer, sizeof buffer)) {
              total += length;
              ASSERT_LE(total, 6000U);
            }
          },
          ZipError);
    }
  }
}

}  // namespace
}  // namespace tabrivo::zip
