/*
 * Assembles .xlsx packages in memory: an XlsxBuilder gathers sheet XML and optional parts, zip()
 * turns them into named entries, and ZipBuilder::build() serialises those to archive bytes. The
 * split lets a test change or replace single parts between zip() and build(). Setters only store
 * their input and can be called in either order; relationships and part names are worked out in
 * zip(), where the final list of sheets is known. XML fragments go in verbatim, so malformed input
 * reaches the reader as written, while sheet names are escaped.
 */
#include "xlsx_builder.h"

#include <zlib.h>

#include <stdexcept>

namespace tabrivo::testing {
namespace {

// Zip fields are little-endian, so the low byte goes first: 0x0403 is written as 03 04. The casts
// drop higher bits, so a value above 0xFFFF loses its upper part.
void put16(std::vector<std::uint8_t>& out, std::uint32_t value) {
  out.push_back(static_cast<std::uint8_t>(value));
  out.push_back(static_cast<std::uint8_t>(value >> 8));
}
// The low half goes before the high half, which together with put16 gives full little-endian
// order: 0x04034b50 becomes 50 4b 03 04, the "PK" mark of a local header.
void put32(std::vector<std::uint8_t>& out, std::uint32_t value) {
  put16(out, value & 0xFFFF);
  put16(out, value >> 16);
}

// Negative window bits (-15) make zlib emit a bare deflate stream without its own header and
// checksum. Zip method 8 requires that form, and the CRC is kept in the zip headers instead.
std::string raw_deflate(const std::string& data) {
  z_stream stream{};
  if (deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
    throw std::runtime_error("deflateInit2");
  }
  // deflateBound gives the worst-case size for this stream's settings, so one deflate call with
  // Z_FINISH can take all the input and the result needs no growing loop. The unused tail is cut
  // off by total_out afterwards.
  std::string out(deflateBound(&stream, static_cast<uLong>(data.size())), '\0');
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  stream.avail_in = static_cast<uInt>(data.size());
  stream.next_out = reinterpret_cast<Bytef*>(out.data());
  stream.avail_out = static_cast<uInt>(out.size());
  if (deflate(&stream, Z_FINISH) != Z_STREAM_END) throw std::runtime_error("deflate");
  out.resize(stream.total_out);
  deflateEnd(&stream);
  return out;
}

}  // namespace

// Replacing in place keeps the entry's position in the archive and avoids two entries with one
// name. Tests use this to swap a part of XlsxBuilder::zip() for a bad one.
ZipBuilder& ZipBuilder::add(std::string name, std::string data, bool deflate) {
  for (auto& entry : entries_) {
    if (entry.name == name) {
      entry = {std::move(name), std::move(data), deflate};
      return *this;
    }
  }
  entries_.push_back({std::move(name), std::move(data), deflate});
  return *this;
}

// Writes local headers and bodies to the output while collecting the central directory separately,
// because the directory must follow the last entry yet needs each entry's offset.
std::vector<std::uint8_t> ZipBuilder::build() const {
  std::vector<std::uint8_t> out;
  std::vector<std::uint8_t> directory;
  for (const auto& entry : entries_) {
    const std::string body = entry.deflate ? raw_deflate(entry.data) : entry.data;
    // The checksum covers the uncompressed data, also for deflated entries, since readers verify
    // it after inflating.
    const auto crc = static_cast<std::uint32_t>(
        crc32(0, reinterpret_cast<const Bytef*>(entry.data.data()), static_cast<uInt>(entry.data.size())));
    // Taken before the local header is written, so it points at the header's first byte; the
    // directory record repeats it. The first entry has offset 0.
    const auto offset = static_cast<std::uint32_t>(out.size());
    const std::uint32_t method = entry.deflate ? 8 : 0;
    put32(out, 0x04034b50);
    put16(out, 20);
    put16(out, 0);
    put16(out, method);
    put32(out, 0);
    put32(out, crc);
    put32(out, static_cast<std::uint32_t>(body.size()));
    put32(out, static_cast<std::uint32_t>(entry.data.size()));
    put16(out, static_cast<std::uint32_t>(entry.name.size()));
    put16(out, 0);
    out.insert(out.end(), entry.name.begin(), entry.name.end());
    out.insert(out.end(), body.begin(), body.end());

    // The central record must repeat the method, CRC, sizes and name of the local header, since
    // readers may rely on either copy. The zero fields mean no extra data, no comment, disk 0 and
    // no attributes.
    put32(directory, 0x02014b50);
    put16(directory, 20);
    put16(directory, 20);
    put16(directory, 0);
    put16(directory, method);
    put32(directory, 0);
    put32(directory, crc);
    put32(directory, static_cast<std::uint32_t>(body.size()));
    put32(directory, static_cast<std::uint32_t>(entry.data.size()));
    put16(directory, static_cast<std::uint32_t>(entry.name.size()));
    put16(directory, 0);
    put16(directory, 0);
    put16(directory, 0);
    put16(directory, 0);
    put32(directory, 0);
    put32(directory, offset);
    directory.insert(directory.end(), entry.name.begin(), entry.name.end());
  }
  // The directory starts where the last body ends. This must be read before the directory is
  // appended, as the end record stores it for readers that locate entries from the archive's tail.
  const auto directory_offset = static_cast<std::uint32_t>(out.size());
  out.insert(out.end(), directory.begin(), directory.end());
  put32(out, 0x06054b50);
  put16(out, 0);
  put16(out, 0);
  put16(out, static_cast<std::uint32_t>(entries_.size()));
  put16(out, static_cast<std::uint32_t>(entries_.size()));
  put32(out, static_cast<std::uint32_t>(directory.size()));
  put32(out, directory_offset);
  put16(out, 0);
  return out;
}

XlsxBuilder& XlsxBuilder::sheet(std::string name, std::string sheet_data_xml) {
  return sheet_document(std::move(name),
                        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
                        "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
                        "<sheetData>" + sheet_data_xml + "</sheetData></worksheet>");
}

XlsxBuilder& XlsxBuilder::sheet_document(std::string name, std::string worksheet_xml) {
  sheets_.emplace_back(std::move(name), std::move(worksheet_xml));
  return *this;
}

// An empty argument still sets the flag, so the package then holds a string table without items,
// which differs from having no table part.
XlsxBuilder& XlsxBuilder::shared_strings(std::string items_xml) {
  shared_strings_ = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
                    "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">" +
                    items_xml + "</sst>";
  has_shared_strings_ = true;
  return *this;
}

XlsxBuilder& XlsxBuilder::styles(std::string num_fmts_xml, std::string cell_xfs_xml) {
  styles_ = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
            "<styleSheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">" +
            (num_fmts_xml.empty() ? std::string() : "<numFmts>" + num_fmts_xml + "</numFmts>") +
            "<cellXfs>" + cell_xfs_xml + "</cellXfs></styleSheet>";
  return *this;
}

XlsxBuilder& XlsxBuilder::date1904() {
  date1904_ = true;
  return *this;
}

// Sheets are numbered from 1 in list order: the first one gets sheetId 1, rId1 and sheet1.xml.
// These three must agree, because a reader goes from the sheet's r:id through the relationship to
// the part.
ZipBuilder XlsxBuilder::zip() const {
  constexpr std::string_view kRel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
  ZipBuilder zip;
  zip.add("[Content_Types].xml",
          "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Types "
          "xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"></Types>");
  zip.add("_rels/.rels",
          "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Relationships "
          "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
          "<Relationship Id=\"rId1\" Type=\"" + std::string(kRel) + "officeDocument\" Target=\"xl/workbook.xml\"/>"
          "</Relationships>");
  std::string workbook =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?><workbook "
      "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
      "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">";
  if (date1904_) workbook += "<workbookPr date1904=\"1\"/>";
  workbook += "<sheets>";
  std::string rels = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Relationships "
                     "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
  for (std::size_t idx = 0; idx < sheets_.size(); ++idx) {
    const std::string number = std::to_string(idx + 1);
    workbook += "<sheet name=\"" + xml_escape(sheets_[idx].first) + "\" sheetId=\"" + number + "\" r:id=\"rId" +
                number + "\"/>";
    rels += "<Relationship Id=\"rId" + number + "\" Type=\"" + std::string(kRel) +
            "worksheet\" Target=\"worksheets/sheet" + number + ".xml\"/>";
    zip.add("xl/worksheets/sheet" + number + ".xml", sheets_[idx].second);
  }
  workbook += "</sheets></workbook>";
  // The ids rIdS and rIdT cannot collide with the numbered sheet ids, however many sheets there
  // are.
  if (has_shared_strings_) {
    rels += "<Relationship Id=\"rIdS\" Type=\"" + std::string(kRel) +
            "sharedStrings\" Target=\"sharedStrings.xml\"/>";
    zip.add("xl/sharedStrings.xml", shared_strings_);
  }
  if (!styles_.empty()) {
    // This target is absolute from the package root, while the others are relative to xl/. A
    // reader has to resolve both forms to find all parts.
    rels += "<Relationship Id=\"rIdT\" Type=\"" + std::string(kRel) + "styles\" Target=\"/xl/styles.xml\"/>";
    zip.add("xl/styles.xml", styles_);
  }
  rels += "</Relationships>";
  zip.add("xl/workbook.xml", workbook);
  zip.add("xl/_rels/workbook.xml.rels", rels);
  return zip;
}

std::vector<std::uint8_t> XlsxBuilder::build() const { return zip().build(); }

// Each input character is looked at once, so an inserted ampersand is not escaped again: "&lt;" in
// the input becomes "&amp;lt;". Apostrophes stay as they are, which fits the double-quoted
// attributes written here.
std::string xml_escape(std::string_view text) {
  std::string out;
  for (const char c : text) {
    switch (c) {
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '&': out += "&amp;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
  return out;
}

}  // namespace tabrivo::testing
