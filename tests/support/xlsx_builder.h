// Builds .xlsx packages for tests from raw XML parts written in the test,
// so a fixture shows exactly what a reader is given. Its zip writer is its
// own (zlib for deflate), independent of any production code.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tabrivo::testing {

// A zip archive of named entries, deflated or stored.
class ZipBuilder {
 public:
  // Adds an entry, or replaces the one of the same name.
  ZipBuilder& add(std::string name, std::string data, bool deflate = true);
  std::vector<std::uint8_t> build() const;

 private:
  struct Entry {
    std::string name;
    std::string data;
    bool deflate;
  };
  std::vector<Entry> entries_;
};

// A minimal workbook: the content types, the root and workbook
// relationships, workbook.xml listing the sheets in order, and optional
// sharedStrings.xml and styles.xml. Sheets are given as their <sheetData>
// inner XML or as a complete worksheet document.
class XlsxBuilder {
 public:
  XlsxBuilder& sheet(std::string name, std::string sheet_data_xml);
  XlsxBuilder& sheet_document(std::string name, std::string worksheet_xml);
  // The <si> items, e.g. "<si><t>abc</t></si>".
  XlsxBuilder& shared_strings(std::string items_xml);
  // The <numFmts> (may be empty) and the <xf> items of <cellXfs>.
  XlsxBuilder& styles(std::string num_fmts_xml, std::string cell_xfs_xml);
  XlsxBuilder& date1904();

  std::vector<std::uint8_t> build() const;
  // The parts before zipping, to be altered for bad-input cases.
  ZipBuilder zip() const;

 private:
  std::vector<std::pair<std::string, std::string>> sheets_;  // name, worksheet document
  std::string shared_strings_;
  bool has_shared_strings_ = false;
  std::string styles_;
  bool date1904_ = false;
};

// Escapes <, >, & and quotes for use in XML attributes and text.
std::string xml_escape(std::string_view text);

}  // namespace tabrivo::testing
