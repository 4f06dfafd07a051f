// BIFF8 record decoding on byte arrays: RK numbers, strings compressed and
// UTF-16, strings split by CONTINUE, and records shorter than they claim.
#include "intake/xls/biff_records.h"

#include <gtest/gtest.h>

#include "intake/xls/sst.h"
#include "xls_builder.h"

namespace tabrivo::intake::xls {
namespace {

using testing::Bytes;
using testing::put_u16;
using testing::put_u32;
using testing::put_u8;

// Builds a record as if read from a stream: the first part is its own body, each later part the
// body of a CONTINUE record.
Record record_of(std::uint16_t type, const std::vector<Bytes>& parts) {
  Record record;
  record.type = type;
  for (const auto& part : parts) record.parts.emplace_back(part.data(), part.size());
  return record;
}

TEST(BiffRecords, DecodesRkValues) {
  struct Case {
    std::uint32_t rk;
    double expected;
    std::string_view why;
  };
  // Bit 0 means divide by 100 and bit 1 means a signed integer in the upper 30 bits; without bit 1
  // those bits are the top of a double. So 123 << 2 is 492, 494 decodes to 123 and 495 to 1.23.
  const Case cases[] = {
      {(123U << 2) | 0x02, 123.0, "30-bit integer"},
      {(123U << 2) | 0x03, 1.23, "integer divided by 100"},
      {static_cast<std::uint32_t>(-5 << 2) | 0x02, -5.0, "negative integer"},
      {0x3FF00000, 1.0, "top bits of the double 1.0"},
      {0x3FF00000 | 0x01, 0.01, "double divided by 100"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    EXPECT_DOUBLE_EQ(decode_rk(c.rk), c.expected);
  }
}

TEST(BiffRecords, ReadsSharedStringsAcrossContinueRecords) {
  Bytes first;
  put_u32(first, 4);
  // The second count is the number of strings stored, the one the reader goes by.
  put_u32(first, 4);
  // "abc", compressed.
  put_u16(first, 3);
  put_u8(first, 0);
  first.insert(first.end(), {'a', 'b', 'c'});
  // "中文", UTF-16, with one rich-text run whose data is skipped.
  put_u16(first, 2);
  // 0x09 combines 0x01, two-byte characters, with 0x08, a run count before the text and four bytes
  // per run after it.
  put_u8(first, 0x09);
  put_u16(first, 1);
  put_u16(first, 0x4E2D);
  put_u16(first, 0x6587);
  put_u32(first, 0);  // the run
  // " hello world ": 13 characters, 5 in this record...
  put_u16(first, 13);
  put_u8(first, 0);
  first.insert(first.end(), {' ', 'h', 'e', 'l', 'l'});
  // ...the rest continued as UTF-16, behind a new flags byte.
  Bytes second;
  // Characters resumed in a CONTINUE record start with a fresh flags byte, so one string can
  // switch from one-byte to two-byte text. The 8 characters here complete the 13, and the result
  // loses its outer spaces.
  put_u8(second, 1);
  for (const char c : std::string_view("o world ")) put_u16(second, static_cast<std::uint8_t>(c));
  // A string with phonetic data split across the next boundary.
  put_u16(second, 1);
  put_u8(second, 0x04);
  put_u32(second, 6);
  put_u8(second, 'x');
  put_u16(second, 0xAAAA);
  // Only character data gets a new flags byte. These four bytes are the rest of the six phonetic
  // ones, and the first is already data.
  Bytes third = {0xBB, 0xBB, 0xCC, 0xCC};

  const auto strings = read_sst(record_of(record_type::kSst, {first, second, third}));
  EXPECT_EQ(strings, (std::vector<std::string>{"abc", "中文", "hello world", "x"}));
}

TEST(BiffRecords, ShortRecordsEndInBiffError) {
  struct Case {
    std::vector<Bytes> parts;
    std::string_view why;
  };
  // Every case has a single part, so no CONTINUE data can fill the gap. The last claims 65,535
  // runs, 262,140 bytes, with one byte left.
  const Case cases[] = {
      {{{0, 0, 0, 0, 5, 0, 0, 0}}, "SST claims five strings and holds none"},
      {{{0, 0, 0, 0, 1, 0, 0, 0, 10, 0, 0, 'a', 'b'}}, "string longer than its record"},
      {{{0, 0, 0, 0, 1, 0, 0, 0, 2, 0, 1, 0x41}}, "UTF-16 character cut in half"},
      {{{0, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0x08, 0xFF, 0xFF, 'a'}}, "rich runs beyond the record"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    EXPECT_THROW(read_sst(record_of(record_type::kSst, c.parts)), BiffError);
  }
}

TEST(BiffRecords, RecordStreamJoinsContinueRecordsAndRefusesTruncation) {
  Bytes stream = testing::biff_record(record_type::kSst, {1, 2});
  const Bytes more = testing::biff_record(record_type::kContinue, {3});
  const Bytes eof = testing::biff_record(record_type::kEof, {});
  stream.insert(stream.end(), more.begin(), more.end());
  stream.insert(stream.end(), eof.begin(), eof.end());
  RecordStream records(stream, 0);
  Record record;
  ASSERT_TRUE(records.next(record));
  EXPECT_EQ(record.type, record_type::kSst);
  // Three records in the stream come out as two: the CONTINUE body is the second part of the SST
  // record, not a record of its own.
  EXPECT_EQ(record.parts.size(), 2U);
  ASSERT_TRUE(records.next(record));
  EXPECT_EQ(record.type, record_type::kEof);
  EXPECT_FALSE(records.next(record));

  Bytes truncated = testing::biff_record(record_type::kNumber, Bytes(14, 0));
  // Four header bytes and six of the body remain, while the header still announces 14.
  truncated.resize(10);
  RecordStream broken(truncated, 0);
  EXPECT_THROW(broken.next(record), BiffError);
}

}  // namespace
}  // namespace tabrivo::intake::xls
