/*
 * Splits a BIFF stream into records and decodes the numbers and strings inside them. RecordStream
 * collects a record and its CONTINUE records as spans over the stream, without copying, and
 * RecordReader then moves through those spans with one shared position. Fixed-size values may run
 * across a span boundary byte by byte, but string characters restart there with a flags byte. The
 * stream's bytes must outlive the records, and a Record must stay unchanged while a reader works
 * on it.
 */
#include "intake/xls/biff_records.h"

#include <cstring>

#include "common/text.h"
#include "intake/read_failure.h"
#include "intake/text/encoding.h"

namespace tabrivo::intake::xls {

RecordStream::RecordStream(std::span<const std::uint8_t> stream, std::size_t offset)
    : stream_(stream), offset_(offset) {}

bool RecordStream::next(Record& record) {
  // Needs `offset` to be within the stream, since the unsigned subtraction would wrap otherwise;
  // both callers test that first. Values are little-endian: the bytes 09 08 give type 0x0809.
  // Fewer than four bytes left count as the end of the stream, not as an error.
  auto header_at = [&](std::size_t offset, std::uint16_t& type, std::uint16_t& length) {
    if (stream_.size() - offset < 4) return false;
    type = static_cast<std::uint16_t>(stream_[offset] | (stream_[offset + 1] << 8));
    length = static_cast<std::uint16_t>(stream_[offset + 2] | (stream_[offset + 3] << 8));
    return true;
  };
  std::uint16_t type = 0;
  std::uint16_t length = 0;
  if (offset_ >= stream_.size() || !header_at(offset_, type, length)) return false;
  if (stream_.size() - offset_ - 4 < length) throw BiffError("record " + std::to_string(type) + " is truncated");
  record.type = type;
  record.parts.clear();
  // Added even when the length is 0, so `parts` is never empty, which data() and RecordReader rely
  // on.
  record.parts.push_back(stream_.subspan(offset_ + 4, length));
  offset_ += 4 + std::size_t{length};
  // The look-ahead overwrites the local type and length, which is why record.type is stored
  // earlier. offset_ moves only past CONTINUE records, so the next call starts at the first record
  // of another type.
  while (offset_ < stream_.size() && header_at(offset_, type, length) && type == record_type::kContinue) {
    if (stream_.size() - offset_ - 4 < length) throw BiffError("CONTINUE record is truncated");
    record.parts.push_back(stream_.subspan(offset_ + 4, length));
    offset_ += 4 + std::size_t{length};
  }
  return true;
}

void RecordReader::next_part() {
  if (part_ + 1 >= parts_.size()) throw BiffError("record shorter than its contents");
  ++part_;
  pos_ = 0;
}

std::size_t RecordReader::remaining_in_part() const { return parts_[part_].size() - pos_; }

std::uint8_t RecordReader::u8() {
  while (remaining_in_part() == 0) next_part();
  return parts_[part_][pos_++];
}

std::uint16_t RecordReader::u16() {
  // The low byte is read in its own statement because the order of two u8() calls within one
  // expression is not fixed.
  const std::uint16_t low = u8();
  return static_cast<std::uint16_t>(low | (u8() << 8));
}

std::uint32_t RecordReader::u32() {
  const std::uint32_t low = u16();
  return low | (static_cast<std::uint32_t>(u16()) << 16);
}

double RecordReader::f64() {
  std::uint64_t bits = u32();
  bits |= std::uint64_t{u32()} << 32;
  double value = 0;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

// Crosses parts without expecting a flags byte. A count of 0 does nothing, even at the end of the
// record.
void RecordReader::skip(std::size_t count) {
  while (count > 0) {
    while (remaining_in_part() == 0) next_part();
    const std::size_t take = std::min(count, remaining_in_part());
    pos_ += take;
    count -= take;
  }
}

// `count` is in UTF-16 units, so a surrogate pair uses up two of it.
std::string RecordReader::characters(std::size_t count, bool high_byte) {
  if (!byte_charset_.empty()) return characters_in_charset(count, high_byte);
  std::string out;
  char16_t pending_high = 0;  // a high surrogate waiting for its pair
  // A half of a surrogate pair is no character: refused like every text
  // not valid in its encoding, never shown altered.
  const auto unpaired = [] {
    return SheetReadError("an unpaired UTF-16 surrogate in a text", FailureCause::InvalidText);
  };
  // Writes nothing: it only refuses a high surrogate that was not followed by its low half.
  auto flush_pending = [&] {
    if (pending_high != 0) throw unpaired();
  };
  while (count > 0) {
    if (remaining_in_part() == 0) {
      // Characters continued into the next record restart with their own
      // flags byte: the two halves of one string may differ in width.
      next_part();
      high_byte = (u8() & 0x01) != 0;
      // Goes back to the loop head because the new part may hold nothing but its flags byte.
      continue;
    }
    char16_t unit = 0;
    if (high_byte) {
      if (remaining_in_part() < 2) throw BiffError("character split across records");
      unit = static_cast<char16_t>(parts_[part_][pos_] | (parts_[part_][pos_ + 1] << 8));
      pos_ += 2;
    } else {
      unit = parts_[part_][pos_++];
    }
    --count;
    if (unit >= 0xD800 && unit <= 0xDBFF) {
      flush_pending();
      pending_high = unit;
    } else if (unit >= 0xDC00 && unit <= 0xDFFF) {
      if (pending_high != 0) {
        // For D83D DE00 this gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
        common::append_utf8(out, 0x10000 + ((char32_t{pending_high} - 0xD800) << 10) + (unit - 0xDC00));
        pending_high = 0;
      } else {
        throw unpaired();
      }
    } else {
      flush_pending();
      if (unit < 0x80) {
        out += static_cast<char>(unit);
      } else {
        common::append_utf8(out, unit);
      }
    }
  }
  flush_pending();
  return out;
}

// Some Chinese writers store GBK bytes as 8-bit characters (the count is
// then a byte count) and say so in CODEPAGE; the 16-bit ones are UTF-16.
std::string RecordReader::characters_in_charset(std::size_t count, bool high_byte) {
  std::string out;
  // Bytes are gathered across parts and converted together, since a multi-byte character may be
  // cut at a record boundary.
  std::string raw;
  const auto flush_raw = [&] {
    if (raw.empty()) return;
    try {
      out += text::to_utf8(raw, std::string(byte_charset_));
    } catch (const ReadFailure& failure) {
      throw BiffError(failure.what());
    }
    raw.clear();
  };
  while (count > 0) {
    if (remaining_in_part() == 0) {
      next_part();
      high_byte = (u8() & 0x01) != 0;
      continue;
    }
    if (high_byte) {
      // Converts the 8-bit run collected so far first, so that the text keeps its order.
      flush_raw();
      // The UTF-16 run up to the end of this part, through the common path.
      const std::size_t units = std::min(count, remaining_in_part() / 2);
      if (units == 0) throw BiffError("character split across records");
      // The copy starts at the same position, and its empty character set keeps it from coming
      // back here. The units asked for all lie in this part, so only pos_ has to be taken over.
      RecordReader plain(*this);
      plain.byte_charset_ = {};
      out += plain.characters(units, true);
      pos_ = plain.pos_;
      count -= units;
    } else {
      const std::size_t take = std::min(count, remaining_in_part());
      raw.append(reinterpret_cast<const char*>(parts_[part_].data() + pos_), take);
      pos_ += take;
      count -= take;
    }
  }
  flush_raw();
  return out;
}

std::string RecordReader::unicode_string() {
  const std::uint16_t count = u16();
  const std::uint8_t flags = u8();
  // The optional sizes stand before the characters, runs first. Flags of 0x0D announce both of
  // them and 16-bit characters.
  const std::uint16_t runs = (flags & 0x08) != 0 ? u16() : 0;
  const std::uint32_t phonetic_size = (flags & 0x04) != 0 ? u32() : 0;
  std::string text = characters(count, (flags & 0x01) != 0);
  // Each run takes four bytes. Skipping runs and phonetic data leaves the reader at whatever
  // follows the string, such as the next string of a table.
  skip(std::size_t{runs} * 4);
  skip(phonetic_size);
  return text;
}

std::string RecordReader::short_unicode_string() {
  const std::uint8_t count = u8();
  const std::uint8_t flags = u8();
  return characters(count, (flags & 0x01) != 0);
}

double decode_rk(std::uint32_t rk) noexcept {
  double value = 0;
  if ((rk & 0x02) != 0) {
    // The signed shift keeps the sign. 0xC0E7 has both low bits set: shifted it is 12345, and
    // divided by 100 it is 123.45.
    value = static_cast<double>(static_cast<std::int32_t>(rk) >> 2);
  } else {
    // The two flag bits are cleared and the rest becomes the upper half of the double: 0x3FF00000
    // gives 1.0.
    const std::uint64_t bits = std::uint64_t{rk & 0xFFFFFFFCU} << 32;
    std::memcpy(&value, &bits, sizeof value);
  }
  return (rk & 0x01) != 0 ? value / 100.0 : value;
}

std::string_view byte_charset_of_code_page(std::uint16_t code_page) noexcept {
  switch (code_page) {
    case 936: return "GB18030";  // GBK; GB18030 is its superset
    case 54936: return "GB18030";
    case 950: return "BIG5";
    case 932: return "SHIFT_JIS";
    case 949: return "CP949";
    // An empty name makes RecordReader take 8-bit characters as Latin-1.
    default: return {};
  }
}

std::string_view error_text(std::uint8_t code) noexcept {
  switch (code) {
    case 0x00: return "#NULL!";
    case 0x07: return "#DIV/0!";
    case 0x0F: return "#VALUE!";
    case 0x17: return "#REF!";
    case 0x1D: return "#NAME?";
    case 0x24: return "#NUM!";
    case 0x2A: return "#N/A";
    case 0x2B: return "#DATA!";  // the getting-data state
    default: return {};
  }
}

}  // namespace tabrivo::intake::xls
