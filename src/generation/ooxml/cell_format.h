// Cell formats as self-contained values. Each sheet carries its own list of
// the formats its cells use, so a sheet can move between workbooks; saving
// merges the lists into one styles part.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "generation/ooxml/xml_tree.h"

namespace tabrivo::generation::ooxml {

// One cell format (an entry of cellXfs) with its font, fill and border inlined
// as XML, so that equal formats compare equal across workbooks.
struct CellFormat {
  int builtin_number_format = 0;  // built-in id, or -1 when number_format holds a custom code
  std::string number_format;      // custom code; empty for built-in ids
  std::string font;               // <font> element
  std::string fill;               // <fill> element; empty for no fill
  std::string border;             // <border> element; empty for no border
  std::string alignment;          // <alignment> element or empty
  std::string protection;         // <protection> element or empty

  bool operator==(const CellFormat&) const = default;
  // Identity for merging: equal keys mean equal formats.
  std::string key() const;
};

// Font of the Normal style of a new workbook.
inline constexpr std::string_view kDefaultFontXml =
    "<font><sz val=\"11\"/><color theme=\"1\"/><name val=\"宋体\"/><family val=\"3\"/>"
    "<charset val=\"134\"/><scheme val=\"minor\"/></font>";

// The <fill> of a solid pattern in an opaque ARGB colour such as 0xFFFF0000.
std::string solid_fill_xml(std::uint32_t argb);

// Built-in id of a format code Excel knows without a numFmt entry ("0.00" is
// 2, "@" is 49), or -1.
int builtin_number_format_id(std::string_view code);

// The cellXfs of a styles part, in order.
struct ParsedStyles {
  std::vector<CellFormat> formats;
  std::string default_font;  // font 0
};
ParsedStyles parse_styles(const XmlElement& style_sheet);

// Builds the one styles part of a saved workbook from the formats of all its
// sheets. add() returns the index of a format in the merged cellXfs.
class StylesBuilder {
 public:
  explicit StylesBuilder(std::string default_font);
  std::uint32_t add(const CellFormat& format);
  std::string xml() const;

 private:
  std::uint32_t intern(std::vector<std::string>& list, std::unordered_map<std::string, std::uint32_t>& index,
                       const std::string& xml);

  std::vector<std::string> fonts_, fills_, borders_;
  std::unordered_map<std::string, std::uint32_t> font_index_, fill_index_, border_index_;
  std::vector<std::string> custom_codes_;
  std::unordered_map<std::string, std::uint32_t> custom_code_index_;
  struct Xf {
    std::uint32_t number_format, font, fill, border;
    std::string alignment, protection;
  };
  std::vector<Xf> xfs_;
  std::unordered_map<std::string, std::uint32_t> xf_index_;
};

}  // namespace tabrivo::generation::ooxml
