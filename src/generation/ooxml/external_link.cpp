/*
 * Writes the two XML texts that link a workbook to another one. The link part caches the sheet
 * name and cells, and refers to the file only as rId1; the relationships part resolves that id to
 * the percent-encoded file name. Both must therefore be saved together and keep the same id.
 */
#include "generation/ooxml/external_link.h"

#include "generation/ooxml/cell_ref.h"
#include "generation/ooxml/ooxml_texts.h"
#include "generation/ooxml/worksheet_xml.h"
#include "generation/ooxml/xml_tree.h"

namespace tabrivo::generation::ooxml::detail {
namespace {

constexpr char kHex[] = "0123456789ABCDEF";

bool is_unreserved(unsigned char ch) {
  return (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') || ch == '-' ||
         ch == '.' || ch == '_' || ch == '~';
}

void append_cell(std::string& out, const ExternalCell& cell) {
  using Kind = FormulaResult::Kind;
  out += "<cell r=\"";
  out += cell_ref_text(cell.row, cell.column);
  out += '"';
  switch (cell.kind) {
    // Each case closes the cell tag and opens the v element, which the line after the switch ends.
    // A number needs no t attribute, since numeric is the default cell type.
    case Kind::Number: out += "><v>"; append_number(out, cell.number); break;
    case Kind::Error: out += " t=\"e\"><v>"; append_escaped_text(out, cell.text); break;
    case Kind::Text:
    case Kind::None: out += " t=\"str\"><v>"; append_cell_text(out, cell.text); break;
  }
  out += "</v></cell>";
}

}  // namespace

std::string external_link_xml(const ExternalBook& book) {
  std::string out(kXmlDeclaration);
  out +=
      "<externalLink xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
      "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
      "<externalBook r:id=\"rId1\"><sheetNames><sheetName val=\"";
  append_escaped_attribute(out, book.sheet_name);
  out += "\"/></sheetNames><sheetDataSet><sheetData sheetId=\"0\">";
  // Rows count from 1, so 0 means that no row is open. A new row element starts whenever the row
  // number changes, so cells of one row must be adjacent or the row would be written twice.
  std::uint32_t open_row = 0;
  for (const ExternalCell& cell : book.cells) {
    if (cell.row != open_row) {
      if (open_row != 0) out += "</row>";
      open_row = cell.row;
      out += "<row r=\"" + std::to_string(cell.row) + "\">";
    }
    append_cell(out, cell);
  }
  // With no cells nothing was opened, and sheetData stays empty.
  if (open_row != 0) out += "</row>";
  out += "</sheetData></sheetDataSet></externalBook></externalLink>";
  return out;
}

std::string external_link_relationships(const ExternalBook& book) {
  std::string out(kXmlDeclaration);
  out +=
      "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
      "<Relationship Id=\"rId1\" "
      "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/externalLinkPath\" Target=\"";
  append_escaped_attribute(out, relative_file_uri(book.file_name));
  out += "\" TargetMode=\"External\"/></Relationships>";
  return out;
}

std::string relative_file_uri(std::string_view file_name) {
  std::string out;
  for (const char ch : file_name) {
    // Unsigned, so that UTF-8 bytes compare as 0x80 and above and the shift below gives an index
    // of 0 to 15. "a b#.xlsx" becomes "a%20b%23.xlsx".
    const auto byte = static_cast<unsigned char>(ch);
    if (byte >= 0x80 || is_unreserved(byte))
      out += ch;
    else
      out += {'%', kHex[byte >> 4], kHex[byte & 0xF]};
  }
  return out;
}

}  // namespace tabrivo::generation::ooxml::detail
