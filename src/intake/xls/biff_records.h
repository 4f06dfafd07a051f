// BIFF8 records of a Workbook stream: the record walk, a reader that moves
// through a record and its CONTINUE records as one, and the Unicode strings
// of BIFF8 (compressed Latin-1 or UTF-16LE, with optional rich-text runs and
// phonetic data).
//
// Every length is checked against the record it is read from: a record
// shorter than it claims ends in BiffError, never in a read past its end.
#pragma once

#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace tabrivo::intake::xls {

class BiffError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

namespace record_type {
inline constexpr std::uint16_t kFormula = 0x0006;
inline constexpr std::uint16_t kEof = 0x000A;
inline constexpr std::uint16_t kDateMode = 0x0022;
inline constexpr std::uint16_t kCodePage = 0x0042;
inline constexpr std::uint16_t kContinue = 0x003C;
inline constexpr std::uint16_t kBoundSheet = 0x0085;
inline constexpr std::uint16_t kMulRk = 0x00BD;
inline constexpr std::uint16_t kMulBlank = 0x00BE;
inline constexpr std::uint16_t kXf = 0x00E0;
inline constexpr std::uint16_t kSst = 0x00FC;
inline constexpr std::uint16_t kLabelSst = 0x00FD;
inline constexpr std::uint16_t kDimensions = 0x0200;
inline constexpr std::uint16_t kBlank = 0x0201;
inline constexpr std::uint16_t kNumber = 0x0203;
inline constexpr std::uint16_t kLabel = 0x0204;
inline constexpr std::uint16_t kBoolErr = 0x0205;
inline constexpr std::uint16_t kString = 0x0207;
inline constexpr std::uint16_t kRk = 0x027E;
inline constexpr std::uint16_t kBof = 0x0809;
inline constexpr std::uint16_t kFormat = 0x041E;
}  // namespace record_type

// One record with the data of the CONTINUE records that follow it.
struct Record {
  std::uint16_t type = 0;
  std::vector<std::span<const std::uint8_t>> parts;  // parts[0] is the record's own data

  std::span<const std::uint8_t> data() const { return parts.front(); }
};

// Walks the records of a stream from an offset.
class RecordStream {
 public:
  RecordStream(std::span<const std::uint8_t> stream, std::size_t offset);
  // False at the end of the stream; throws BiffError on a truncated record.
  bool next(Record& record);

 private:
  std::span<const std::uint8_t> stream_;
  std::size_t offset_;
};

// Reads through a record's parts in order, as one byte sequence, except that
// string characters continued into a new part restart with a flags byte.
class RecordReader {
 public:
  // `byte_charset` (an iconv name), when not empty, is the character set of
  // 8-bit ("compressed") string characters instead of Latin-1.
  explicit RecordReader(const Record& record, std::string_view byte_charset = {})
      : parts_(record.parts), byte_charset_(byte_charset) {}

  std::uint8_t u8();
  std::uint16_t u16();
  std::uint32_t u32();
  double f64();
  void skip(std::size_t count);
  std::size_t remaining_in_part() const;

  // An XLUnicodeRichExtendedString (SST items, LABEL, STRING): 16-bit
  // character count, flags, optional run and phonetic sizes, characters,
  // then the runs and phonetic data, which are skipped. Returns UTF-8.
  std::string unicode_string();
  // The same with an 8-bit character count (BOUNDSHEET names).
  std::string short_unicode_string();

 private:
  std::string characters(std::size_t count, bool high_byte);
  std::string characters_in_charset(std::size_t count, bool high_byte);
  void next_part();

  const std::vector<std::span<const std::uint8_t>>& parts_;
  std::string_view byte_charset_;
  std::size_t part_ = 0;
  std::size_t pos_ = 0;
};

// The IEEE double an RK value encodes: a 30-bit integer or the top 30 bits
// of a double, optionally divided by 100.
double decode_rk(std::uint32_t rk) noexcept;

// The iconv name of the character set a CODEPAGE record names for 8-bit
// strings when it is not Latin-1 (Chinese, Japanese, Korean code pages);
// empty otherwise.
std::string_view byte_charset_of_code_page(std::uint16_t code_page) noexcept;

// The text of a BIFF error code (BOOLERR, FORMULA results); empty if unknown.
std::string_view error_text(std::uint8_t code) noexcept;

}  // namespace tabrivo::intake::xls
