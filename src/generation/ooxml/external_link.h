// A link from a workbook to another one, the way spreadsheet programs keep it:
// an externalLink part naming the other workbook by a path relative to the
// linking workbook's folder, and a cache of the linked sheet's cells, so that
// formulas such as '[1]Sheet'!C:C resolve wherever the two files are moved
// together and show values even before the linked file is opened.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "generation/ooxml/worksheet.h"

namespace tabrivo::generation::ooxml {

// One cached cell of the linked sheet. Kind::None is not used.
struct ExternalCell {
  std::uint32_t row = 0;
  std::uint32_t column = 0;
  FormulaResult::Kind kind = FormulaResult::Kind::Text;
  double number = 0;
  std::string text;  // Text, or the error value of Error
};

struct ExternalBook {
  std::string file_name;  // the linked workbook, in the same folder
  std::string sheet_name;
  std::vector<ExternalCell> cells;  // rows ascending, columns ascending within a row
};

namespace detail {

// xl/externalLinks/externalLinkN.xml; the book's relationship is "rId1".
std::string external_link_xml(const ExternalBook& book);
// Its relationships part: the linked file as an external, relative target.
std::string external_link_relationships(const ExternalBook& book);
// A file name as a relative URI reference: every ASCII character other than
// letters, digits and "-._~" is percent-encoded (so that "a:b.xlsx" cannot
// read as a scheme, nor "#" or "?" end the path); other UTF-8 text stays as
// it is, as spreadsheet programs write it.
std::string relative_file_uri(std::string_view file_name);

}  // namespace detail
}  // namespace tabrivo::generation::ooxml
