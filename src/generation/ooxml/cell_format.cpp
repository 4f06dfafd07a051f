// Reading cellXfs of a styles part into CellFormat values and writing the
// merged styles part. Map of what is read from xl/styles.xml:
//   numFmts/numFmt (id -> code), fonts/font, fills/fill, borders/border,
//   cellXfs/xf (+ alignment, protection). Named cell styles are not carried:
//   every format is based on Normal.
#include "generation/ooxml/cell_format.h"

#include <array>
#include <charconv>
#include <map>
#include <stdexcept>

namespace tabrivo::generation::ooxml {

namespace {

constexpr std::string_view kNoFill = "<fill><patternFill patternType=\"none\"/></fill>";
constexpr std::string_view kGrayFill = "<fill><patternFill patternType=\"gray125\"/></fill>";
constexpr std::string_view kNoBorder = "<border><left/><right/><top/><bottom/><diagonal/></border>";

// An absent attribute counts as index 0. Text that does not start with a digit, or a number beyond
// 32 bits, throws.
std::uint32_t to_index(const std::string* text) {
  if (text == nullptr) return 0;
  std::uint32_t value = 0;
  const auto result = std::from_chars(text->data(), text->data() + text->size(), value);
  if (result.ec != std::errc()) throw std::runtime_error("bad index in styles part: " + *text);
  return value;
}

// A null element gives an empty string, which in a CellFormat means that the part is not set.
std::string element_xml(const XmlElement* element) {
  std::string out;
  if (element != nullptr) write_xml(*element, out);
  return out;
}

// A gradient counts as a fill although it has no pattern; a pattern without a type counts as none.
bool is_empty_fill(const XmlElement& fill) {
  const XmlElement* pattern = fill.child("patternFill");
  if (pattern == nullptr) return fill.child("gradientFill") == nullptr;
  const std::string* type = pattern->attribute("patternType");
  return type == nullptr || *type == "none";
}

// A side such as <left/> with neither attributes nor children draws nothing. Attributes on the
// border element itself make it count as set.
bool is_empty_border(const XmlElement& border) {
  if (!border.attributes.empty()) return false;
  for (const auto& node : border.children)
    if (node.element && (!node.element->attributes.empty() || !node.element->children.empty())) return false;
  return true;
}

}  // namespace

// Two formats are equal exactly when their keys are. The separator is a control character that XML
// 1.0 does not allow, so parts read from XML cannot run into each other: font "ab" with no fill
// differs from font "a" with fill "b".
std::string CellFormat::key() const {
  std::string out = std::to_string(builtin_number_format);
  for (const std::string* part : {&number_format, &font, &fill, &border, &alignment, &protection}) {
    out += '\x1f';
    out += *part;
  }
  return out;
}

std::string solid_fill_xml(std::uint32_t argb) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string rgb(8, '0');
  // Fills the digits from the right, four bits at a time, and keeps leading zeros: 0x00FF0000
  // gives "00FF0000". The counter is signed so that the loop can end below 0.
  for (int digit = 7; digit >= 0; --digit) {
    rgb[static_cast<std::size_t>(digit)] = kHex[argb & 0xF];
    argb >>= 4;
  }
  return "<fill><patternFill patternType=\"solid\"><fgColor rgb=\"" + rgb +
         "\"/><bgColor indexed=\"64\"/></patternFill></fill>";
}

// The code must match exactly. Anything not listed gives -1, and the caller then carries it as a
// custom code.
int builtin_number_format_id(std::string_view code) {
  static const std::map<std::string_view, int> kBuiltins = {
      {"General", 0}, {"0", 1},        {"0.00", 2},     {"#,##0", 3},   {"#,##0.00", 4}, {"0%", 9},
      {"0.00%", 10},  {"0.00E+00", 11}, {"mm-dd-yy", 14}, {"h:mm", 20},  {"@", 49}};
  const auto found = kBuiltins.find(code);
  return found == kBuiltins.end() ? -1 : found->second;
}

// Replaces the indexes of each xf by the XML they point at, so a format no longer depends on the
// lists of its own workbook and can be merged with others. Formats keep the order of cellXfs, so a
// cell's style index is also the position in parsed.formats.
ParsedStyles parse_styles(const XmlElement& style_sheet) {
  std::map<std::uint32_t, std::string> codes;
  if (const XmlElement* num_fmts = style_sheet.child("numFmts")) {
    for (const XmlElement* num_fmt : num_fmts->children_named("numFmt")) {
      const std::string* code = num_fmt->attribute("formatCode");
      codes[to_index(num_fmt->attribute("numFmtId"))] = code ? *code : std::string();
    }
  }
  auto list = [&](std::string_view group, std::string_view item) {
    std::vector<const XmlElement*> out;
    if (const XmlElement* parent = style_sheet.child(group)) out = parent->children_named(item);
    return out;
  };
  const auto fonts = list("fonts", "font");
  const auto fills = list("fills", "fill");
  const auto borders = list("borders", "border");
  ParsedStyles parsed;
  parsed.default_font = fonts.empty() ? std::string(kDefaultFontXml) : element_xml(fonts.front());
  for (const XmlElement* xf : list("cellXfs", "xf")) {
    CellFormat format;
    const std::uint32_t num_fmt = to_index(xf->attribute("numFmtId"));
    // Custom number formats start at id 164; a numFmt entry with a lower id is ignored and the id
    // kept. A custom id whose code is a listed built-in one is folded into it: id 170 with "0.00"
    // becomes built-in 2, while an unlisted code leaves -1 and is stored as text.
    if (const auto code = codes.find(num_fmt); code != codes.end() && num_fmt >= 164) {
      format.builtin_number_format = builtin_number_format_id(code->second);
      if (format.builtin_number_format < 0) format.number_format = code->second;
    } else {
      format.builtin_number_format = static_cast<int>(num_fmt);
    }
    const std::uint32_t font = to_index(xf->attribute("fontId"));
    // An index past the end of the list falls back to the default font; for fills and borders it
    // leaves the part empty.
    format.font = font < fonts.size() ? element_xml(fonts[font]) : parsed.default_font;
    const std::uint32_t fill = to_index(xf->attribute("fillId"));
    if (fill < fills.size() && !is_empty_fill(*fills[fill])) format.fill = element_xml(fills[fill]);
    const std::uint32_t border = to_index(xf->attribute("borderId"));
    if (border < borders.size() && !is_empty_border(*borders[border])) format.border = element_xml(borders[border]);
    format.alignment = element_xml(xf->child("alignment"));
    format.protection = element_xml(xf->child("protection"));
    parsed.formats.push_back(std::move(format));
  }
  // Guarantees at least one format, so style index 0 can be looked up even when the part has no
  // cellXfs.
  if (parsed.formats.empty()) parsed.formats.push_back(CellFormat{0, {}, parsed.default_font, {}, {}, {}, {}});
  return parsed;
}

// The order of these calls fixes index 0 of each list, which add uses for a part left empty.
StylesBuilder::StylesBuilder(std::string default_font) {
  intern(fonts_, font_index_, default_font);
  // Spreadsheet programs reserve fills 0 and 1 for none and gray125, so both must be in place
  // before any other fill is added.
  intern(fills_, fill_index_, std::string(kNoFill));
  intern(fills_, fill_index_, std::string(kGrayFill));
  intern(borders_, border_index_, std::string(kNoBorder));
  // Format 0 is the Normal style's own format.
  add(CellFormat{0, {}, std::move(default_font), {}, {}, {}, {}});
}

// Returns the position of xml in list and appends it only when new. The index map and the list
// must grow together, since the size before the insertion becomes the new entry's position.
std::uint32_t StylesBuilder::intern(std::vector<std::string>& list,
                                    std::unordered_map<std::string, std::uint32_t>& index,
                                    const std::string& xml) {
  const auto [it, inserted] = index.try_emplace(xml, static_cast<std::uint32_t>(list.size()));
  if (inserted) list.push_back(xml);
  return it->second;
}

// Equal formats share one index, so adding the same format again does not lengthen cellXfs. The
// returned index is the position at which xml() writes the format, and later additions do not
// change it.
std::uint32_t StylesBuilder::add(const CellFormat& format) {
  std::string key = format.key();
  if (const auto found = xf_index_.find(key); found != xf_index_.end()) return found->second;
  Xf xf;
  if (format.builtin_number_format >= 0) {
    xf.number_format = static_cast<std::uint32_t>(format.builtin_number_format);
  } else {
    // Ids run from 176 in order of first use, so the third distinct code gets 178. xml() derives
    // the same ids from the position in custom_codes_, so both places must keep the same base.
    const auto [it, inserted] = custom_code_index_.try_emplace(
        format.number_format, static_cast<std::uint32_t>(176 + custom_codes_.size()));
    if (inserted) custom_codes_.push_back(format.number_format);
    xf.number_format = it->second;
  }
  xf.font = format.font.empty() ? 0 : intern(fonts_, font_index_, format.font);
  xf.fill = format.fill.empty() ? 0 : intern(fills_, fill_index_, format.fill);
  xf.border = format.border.empty() ? 0 : intern(borders_, border_index_, format.border);
  xf.alignment = format.alignment;
  xf.protection = format.protection;
  const auto index = static_cast<std::uint32_t>(xfs_.size());
  xfs_.push_back(std::move(xf));
  xf_index_.emplace(std::move(key), index);
  return index;
}

// The groups follow the sequence that the spreadsheet schema prescribes, with numFmts first and
// left out when there are no custom codes.
std::string StylesBuilder::xml() const {
  std::string out(kXmlDeclaration);
  out += "<styleSheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">";
  if (!custom_codes_.empty()) {
    out += "<numFmts count=\"" + std::to_string(custom_codes_.size()) + "\">";
    for (std::size_t idx = 0; idx < custom_codes_.size(); ++idx) {
      out += "<numFmt numFmtId=\"" + std::to_string(176 + idx) + "\" formatCode=\"";
      // Codes are kept as plain text and need escaping here; fonts, fills and borders are already
      // XML and are written as they are.
      append_escaped_attribute(out, custom_codes_[idx]);
      out += "\"/>";
    }
    out += "</numFmts>";
  }
  auto group = [&out](std::string_view name, const std::vector<std::string>& items) {
    out += "<" + std::string(name) + " count=\"" + std::to_string(items.size()) + "\">";
    for (const auto& item : items) out += item;
    out += "</" + std::string(name) + ">";
  };
  group("fonts", fonts_);
  group("fills", fills_);
  group("borders", borders_);
  // The single base format, to which every xf below refers with xfId 0.
  out += "<cellStyleXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\"/></cellStyleXfs>";
  out += "<cellXfs count=\"" + std::to_string(xfs_.size()) + "\">";
  for (const Xf& xf : xfs_) {
    out += "<xf numFmtId=\"" + std::to_string(xf.number_format) + "\" fontId=\"" + std::to_string(xf.font) +
           "\" fillId=\"" + std::to_string(xf.fill) + "\" borderId=\"" + std::to_string(xf.border) +
           "\" xfId=\"0\"";
    // Index 0 is what Normal already has, so the flag is set only where the format departs from
    // it.
    if (xf.number_format != 0) out += " applyNumberFormat=\"1\"";
    if (xf.font != 0) out += " applyFont=\"1\"";
    if (xf.fill != 0) out += " applyFill=\"1\"";
    if (xf.border != 0) out += " applyBorder=\"1\"";
    if (!xf.alignment.empty()) out += " applyAlignment=\"1\"";
    if (!xf.protection.empty()) out += " applyProtection=\"1\"";
    if (xf.alignment.empty() && xf.protection.empty()) {
      out += "/>";
    } else {
      // The schema wants alignment before protection; an empty one adds nothing.
      out += ">" + xf.alignment + xf.protection + "</xf>";
    }
  }
  out += "</cellXfs>";
  out += "<cellStyles count=\"1\"><cellStyle name=\"Normal\" xfId=\"0\" builtinId=\"0\"/></cellStyles>";
  out += "<dxfs count=\"0\"/><tableStyles count=\"0\"/></styleSheet>";
  return out;
}

}  // namespace tabrivo::generation::ooxml
