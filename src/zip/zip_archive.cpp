/*
 * Reads a zip archive held in memory. The constructor indexes the central directory, and later
 * lookups by normalised name lead to an entry's data, either whole through extract or piece by
 * piece through stream. Both pass through compressed_data, which checks the entry before anything
 * is inflated, and both compare the result with the declared size and CRC. The archive's bytes are
 * referenced, not copied, so they must outlive the ZipArchive and its streams. Damaged data throws
 * ZipError, while an absent name gives an empty result.
 */
#include "zip/zip_archive.h"

#include <libdeflate.h>
#include <zlib.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <memory>

namespace tabrivo::zip {
namespace {

// Signatures as they look when read little-endian: 0x06054b50 is stored as the bytes 50 4B 05 06.
constexpr std::uint32_t kEndOfCentralDirectory = 0x06054b50;
constexpr std::uint32_t kZip64EndOfCentralDirectory = 0x06064b50;
constexpr std::uint32_t kZip64Locator = 0x07064b50;
constexpr std::uint32_t kCentralHeader = 0x02014b50;
constexpr std::uint32_t kLocalHeader = 0x04034b50;
// The record without its trailing comment, whose length is a 16-bit field. It therefore starts at
// most 22 + 65535 = 65557 bytes before the end.
constexpr std::size_t kEndRecordSize = 22;
constexpr std::size_t kMaxCommentSize = 0xFFFF;
constexpr std::uint16_t kStored = 0;
constexpr std::uint16_t kDeflated = 8;

// Bounds-checked little-endian reads over the archive.
class Reader {
 public:
  explicit Reader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

  std::uint64_t read(std::uint64_t offset, unsigned size) const {
    // Testing the offset first and then subtracting avoids offset + size, which could wrap round
    // to a small number for offsets near the 64-bit limit.
    if (offset > bytes_.size() || bytes_.size() - offset < size) {
      throw ZipError("read past the end of the archive");
    }
    std::uint64_t value = 0;
    for (unsigned idx = 0; idx < size; ++idx) {
      // The lowest byte comes first: 34 12 gives 0x1234. A size above 8 would shift past the
      // 64-bit value.
      value |= std::uint64_t{bytes_[offset + idx]} << (8 * idx);
    }
    return value;
  }
  std::uint16_t u16(std::uint64_t offset) const { return static_cast<std::uint16_t>(read(offset, 2)); }
  std::uint32_t u32(std::uint64_t offset) const { return static_cast<std::uint32_t>(read(offset, 4)); }
  std::uint64_t u64(std::uint64_t offset) const { return read(offset, 8); }
  std::span<const std::uint8_t> slice(std::uint64_t offset, std::uint64_t size) const {
    if (offset > bytes_.size() || bytes_.size() - offset < size) {
      throw ZipError("data past the end of the archive");
    }
    return bytes_.subspan(offset, size);
  }
  std::uint64_t size() const { return bytes_.size(); }

 private:
  std::span<const std::uint8_t> bytes_;
};

// Applied both to stored names and to requested ones, so lookups ignore case and one leading
// slash: "/XL/Workbook.xml" becomes "xl/workbook.xml".
std::string lower_name(std::string_view name) {
  if (!name.empty() && name.front() == '/') name.remove_prefix(1);
  std::string out(name);
  // The cast to unsigned char is required, as tolower is undefined for negative values other than
  // EOF.
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// locate_directory fills this by position, and the order here is the reverse of the one in the end
// record, so keep the two in step.
struct Directory {
  std::uint64_t offset = 0;
  std::uint64_t size = 0;
  std::uint64_t count = 0;
};

// Finds the end record by stepping backwards from the last place it could start, because a comment
// of unknown length may follow it. The match nearest the end wins.
Directory locate_directory(const Reader& reader) {
  if (reader.size() < kEndRecordSize) throw ZipError("too short for a zip archive");
  // In an archive of 100000 bytes the search runs from 99978 down to 34443; a short archive is
  // searched down to 0.
  const std::uint64_t lowest =
      reader.size() > kEndRecordSize + kMaxCommentSize ? reader.size() - kEndRecordSize - kMaxCommentSize : 0;
  std::uint64_t end_record = reader.size() - kEndRecordSize;
  while (reader.u32(end_record) != kEndOfCentralDirectory) {
    // Tested before the decrement, so the position cannot drop below zero and wrap.
    if (end_record == lowest) throw ZipError("no end of central directory record");
    --end_record;
  }
  Directory directory{reader.u32(end_record + 16), reader.u32(end_record + 12),
                      reader.u16(end_record + 10)};
  // A field with all bits set means the real value did not fit and is in the zip64 record. Its
  // 20-byte locator sits directly before the end record; without one, the values are taken as they
  // stand.
  if ((directory.offset == 0xFFFFFFFF || directory.size == 0xFFFFFFFF || directory.count == 0xFFFF) &&
      end_record >= 20 && reader.u32(end_record - 20) == kZip64Locator) {
    // The locator holds the zip64 record's position at byte 8.
    const std::uint64_t zip64_record = reader.u64(end_record - 20 + 8);
    if (reader.u32(zip64_record) != kZip64EndOfCentralDirectory) {
      throw ZipError("bad zip64 end of central directory");
    }
    directory = {reader.u64(zip64_record + 48), reader.u64(zip64_record + 40),
                 reader.u64(zip64_record + 32)};
  }
  // Called for its bounds check alone; the result is not needed.
  reader.slice(directory.offset, directory.size);
  // Each header takes at least 46 bytes, which bounds a lying count.
  if (directory.count > directory.size / 46) throw ZipError("entry count exceeds the directory");
  return directory;
}

}  // namespace

// Records only the metadata of the entries, in directory order. Local headers and compressed data
// are not looked at until an entry is requested.
ZipArchive::ZipArchive(std::span<const std::uint8_t> bytes) : bytes_(bytes) {
  const Reader reader(bytes);
  const Directory directory = locate_directory(reader);
  // locate_directory has limited the count by the directory's size, so a false count cannot force
  // a huge allocation here.
  entries_.reserve(directory.count);
  std::uint64_t offset = directory.offset;
  for (std::uint64_t entry_idx = 0; entry_idx < directory.count; ++entry_idx) {
    if (reader.u32(offset) != kCentralHeader) throw ZipError("bad central directory header");
    Entry entry;
    entry.method = reader.u16(offset + 10);
    entry.crc32 = reader.u32(offset + 16);
    entry.compressed_size = reader.u32(offset + 20);
    entry.uncompressed_size = reader.u32(offset + 24);
    const std::uint16_t name_length = reader.u16(offset + 28);
    const std::uint16_t extra_length = reader.u16(offset + 30);
    const std::uint16_t comment_length = reader.u16(offset + 32);
    entry.local_header_offset = reader.u32(offset + 42);
    const auto name = reader.slice(offset + 46, name_length);
    entry.name = lower_name(std::string_view(reinterpret_cast<const char*>(name.data()), name.size()));

    // Zip64 extra field: the 64-bit values follow in this order, present
    // only for the fields saturated in the header.
    std::uint64_t extra = offset + 46 + name_length;
    const std::uint64_t extra_end = extra + extra_length;
    // Each extra field is a 2-byte tag, a 2-byte size and then its content. Fewer than 4 bytes
    // left over cannot hold a field and are ignored.
    while (extra + 4 <= extra_end) {
      const std::uint16_t tag = reader.u16(extra);
      const std::uint16_t size = reader.u16(extra + 2);
      // A field claiming to run past the extra area ends the walk without an error, and the entry
      // keeps the values found so far.
      if (extra + 4 + size > extra_end) break;
      if (tag == 0x0001) {
        std::uint64_t field = extra + 4;
        const std::uint64_t field_end = field + size;
        // Consumes 8 bytes only for a saturated value. With a compressed size of 1000 and the
        // other two saturated, the first 8 bytes go to the uncompressed size and the next 8 to the
        // header offset, so the calls below must stay in this order.
        auto take = [&](std::uint64_t& value) {
          if (value == 0xFFFFFFFF && field + 8 <= field_end) {
            value = reader.u64(field);
            field += 8;
          }
        };
        take(entry.uncompressed_size);
        take(entry.compressed_size);
        take(entry.local_header_offset);
      }
      extra += 4 + std::uint64_t{size};
    }
    entries_.push_back(std::move(entry));
    // Steps over the 46 fixed bytes and the three variable parts: a 10-byte name with no extra
    // field or comment puts the next header 56 bytes on.
    offset += 46 + std::uint64_t{name_length} + extra_length + comment_length;
  }
}

// Scans linearly, so with duplicate names the first in the directory wins. The pointer refers into
// entries_ and is valid only while that vector is unchanged.
const ZipArchive::Entry* ZipArchive::find(std::string_view name) const {
  const std::string wanted = lower_name(name);
  const auto it = std::find_if(entries_.begin(), entries_.end(),
                               [&](const Entry& entry) { return entry.name == wanted; });
  return it == entries_.end() ? nullptr : &*it;
}

bool ZipArchive::contains(std::string_view name) const { return find(name) != nullptr; }

// Returns nullopt only for an absent name; an entry that is present but damaged throws.
std::optional<std::string> ZipArchive::extract(std::string_view name) const {
  const Entry* entry = find(name);
  if (entry == nullptr) return std::nullopt;
  return extract_entry(*entry);
}

// Locates an entry's raw bytes and applies the limits that both extraction paths rely on, so a new
// way of reading entries should start here too.
std::span<const std::uint8_t> ZipArchive::compressed_data(const Entry& entry) const {
  const Reader reader(bytes_);
  const std::uint64_t header = entry.local_header_offset;
  if (reader.u32(header) != kLocalHeader) throw ZipError("bad local header of " + entry.name);
  // The local header has 30 fixed bytes and its own name and extra lengths, which may differ from
  // the central ones. A header at 1000 with a 10-byte name and 20 extra bytes puts the data at
  // 1060.
  const std::uint64_t data_offset = header + 30 + reader.u16(header + 26) + reader.u16(header + 28);
  const auto compressed = reader.slice(data_offset, entry.compressed_size);
  // Checked before extract_entry allocates the declared size.
  if (entry.uncompressed_size > kMaxEntrySize) throw ZipError(entry.name + " is too large");
  // Turns down an implausible declared size before memory is spent on it. An entry with no
  // compressed bytes is measured as if it had one.
  if (entry.method == kDeflated &&
      entry.uncompressed_size > std::max<std::uint64_t>(entry.compressed_size, 1) * kMaxDeflateRatio) {
    throw ZipError(entry.name + ": declared size exceeds any deflate ratio");
  }
  if (entry.method != kStored && entry.method != kDeflated) {
    throw ZipError(entry.name + ": unsupported compression method " + std::to_string(entry.method));
  }
  // EntryStream::read copies stored data by the declared size, so without this equality it could
  // run past the slice.
  if (entry.method == kStored && entry.compressed_size != entry.uncompressed_size) {
    throw ZipError(entry.name + ": size mismatch");
  }
  return compressed;
}

// Gives the normalised names, lower case and without a leading slash, in directory order and with
// duplicates kept.
std::vector<std::string> ZipArchive::entry_names() const {
  std::vector<std::string> names;
  names.reserve(entries_.size());
  for (const auto& entry : entries_) names.push_back(entry.name);
  return names;
}

// Zero means either an absent or an empty entry; contains tells them apart. The number is the
// directory's claim, not yet checked against the data.
std::uint64_t ZipArchive::declared_size(std::string_view name) const {
  const Entry* entry = find(name);
  return entry == nullptr ? 0 : entry->uncompressed_size;
}

// A bad header or an unsupported method throws here already, while inflate errors and CRC
// mismatches surface in read.
std::optional<ZipArchive::EntryStream> ZipArchive::stream(std::string_view name) const {
  const Entry* entry = find(name);
  if (entry == nullptr) return std::nullopt;
  return EntryStream(compressed_data(*entry), entry->method == kDeflated, entry->uncompressed_size, entry->crc32,
                     entry->name);
}

// Kept on the heap because zlib's internal state points back to its z_stream, which must therefore
// stay at one address when the EntryStream is moved.
struct ZipArchive::EntryStream::Inflater {
  z_stream stream{};
  bool deflated;
  // The entry's raw bytes for both methods, deflated ones included.
  std::span<const std::uint8_t> stored;
  std::uint64_t declared_size;
  std::uint64_t produced = 0;
  std::uint32_t expected_crc;
  uLong crc = crc32(0, nullptr, 0);
  std::string name;
  bool finished = false;
};

ZipArchive::EntryStream::EntryStream(std::span<const std::uint8_t> compressed, bool deflated,
                                     std::uint64_t declared_size, std::uint32_t crc32_value, std::string name)
    : inflater_(std::make_unique<Inflater>()) {
  inflater_->deflated = deflated;
  inflater_->stored = compressed;
  inflater_->declared_size = declared_size;
  inflater_->expected_crc = crc32_value;
  inflater_->name = std::move(name);
  if (deflated) {
    // Negative window bits select raw deflate, since zip entries carry no zlib header or trailer.
    if (inflateInit2(&inflater_->stream, -MAX_WBITS) != Z_OK) throw std::bad_alloc();
    // zlib declares its input pointer non-const but does not write through it.
    inflater_->stream.next_in = const_cast<Bytef*>(compressed.data());
    // Starts at zero so that the first read supplies the input.
    inflater_->stream.avail_in = 0;
  }
}

ZipArchive::EntryStream::~EntryStream() {
  // A moved-from stream has no inflater_, and a stored one never initialised zlib, so neither has
  // anything to end.
  if (inflater_ && inflater_->deflated) inflateEnd(&inflater_->stream);
}

// Leaves the source without state; calling read on it afterwards would dereference null.
ZipArchive::EntryStream::EntryStream(EntryStream&& other) noexcept : inflater_(std::move(other.inflater_)) {}

// Fills out with the next bytes and returns their count, 0 at the end. The size and CRC are
// verified on the call that reaches the end, so earlier pieces are unverified until the caller has
// read that far. The capacity must be above zero, or a 0 does not mean the end.
std::size_t ZipArchive::EntryStream::read(char* out, std::size_t capacity) {
  Inflater& state = *inflater_;
  if (state.finished) return 0;
  // Never produce more than was declared: a bomb stops at its declared size.
  const std::uint64_t allowed = state.declared_size - state.produced;
  std::size_t produced = 0;
  if (!state.deflated) {
    produced = static_cast<std::size_t>(std::min<std::uint64_t>(capacity, allowed));
    std::memcpy(out, state.stored.data() + state.produced, produced);
  } else {
    z_stream& stream = state.stream;
    stream.next_out = reinterpret_cast<Bytef*>(out);
    // Leaves room for one byte beyond the allowance so that an overrun shows up: with 100 declared
    // and 90 produced, 11 bytes are offered, and filling the eleventh throws below. The 1 GiB cap
    // keeps the value within zlib's 32-bit counter.
    stream.avail_out = static_cast<uInt>(std::min<std::uint64_t>({capacity, allowed + 1, 1U << 30}));
    while (stream.avail_out > 0) {
      if (stream.avail_in == 0) {
        // Derives the position from next_in, so input above 1 GiB is fed in successive windows
        // without a separate counter.
        const std::size_t consumed = static_cast<std::size_t>(stream.next_in - state.stored.data());
        stream.avail_in = static_cast<uInt>(std::min<std::size_t>(state.stored.size() - consumed, 1U << 30));
      }
      const int status = inflate(&stream, Z_NO_FLUSH);
      if (status == Z_STREAM_END) {
        state.finished = true;
        break;
      }
      if (status != Z_OK) throw ZipError(state.name + ": inflate failed");
      if (stream.avail_in == 0 &&
          static_cast<std::size_t>(stream.next_in - state.stored.data()) == state.stored.size()) {
        throw ZipError(state.name + ": deflate data ends early");
      }
    }
    produced = static_cast<std::size_t>(reinterpret_cast<char*>(stream.next_out) - out);
    if (produced > allowed) throw ZipError(state.name + ": inflates beyond its declared size");
  }
  state.produced += produced;
  state.crc = crc32(state.crc, reinterpret_cast<const Bytef*>(out), static_cast<uInt>(produced));
  // Stored data has no end marker, so reaching the declared size ends it. An empty stored entry
  // finishes on its first read.
  if (!state.deflated && state.produced == state.declared_size) state.finished = true;
  if (state.finished) {
    // Catches a deflate stream that ends before its declared size.
    if (state.produced != state.declared_size) throw ZipError(state.name + ": size mismatch");
    if (state.crc != state.expected_crc) throw ZipError(state.name + ": CRC mismatch");
  }
  return produced;
}

// Inflates in one call with libdeflate, which needs the complete input and an output buffer of the
// final size, unlike the zlib stream above.
std::string ZipArchive::extract_entry(const Entry& entry) const {
  const auto compressed = compressed_data(entry);
  std::string out;
  if (entry.method == kStored) {
    out.assign(reinterpret_cast<const char*>(compressed.data()), compressed.size());
  } else {
    out.resize(entry.uncompressed_size);
    // Owned by a unique_ptr so that the decompressor is freed when a check below throws.
    const std::unique_ptr<libdeflate_decompressor, decltype(&libdeflate_free_decompressor)> inflater(
        libdeflate_alloc_decompressor(), &libdeflate_free_decompressor);
    if (!inflater) throw std::bad_alloc();
    // Succeeds only when the stream inflates to exactly the declared size.
    const auto result = libdeflate_deflate_decompress(inflater.get(), compressed.data(), compressed.size(),
                                                      out.data(), out.size(), nullptr);
    if (result != LIBDEFLATE_SUCCESS) throw ZipError(entry.name + ": inflate failed or size mismatch");
  }
  // Covers stored and deflated entries alike, so no content is returned before its CRC matches.
  if (libdeflate_crc32(0, out.data(), out.size()) != entry.crc32) {
    throw ZipError(entry.name + ": CRC mismatch");
  }
  return out;
}

}  // namespace tabrivo::zip
