/*
 * Turns the styles XML into one CellKind for each xf inside cellXfs, in document order, so a
 * cell's s attribute can index the result directly. Parsing only collects format ids and custom
 * codes; they are matched up afterwards, so it does not matter which the document lists first.
 */
#include "intake/xlsx/styles.h"

#include <charconv>
#include <map>
#include <string>

#include "intake/number_format.h"
#include "intake/xlsx/xml_part.h"

namespace tabrivo::intake::xlsx {
namespace {

// Text without leading digits leaves the id at 0.
std::uint32_t parse_id(std::string_view text) {
  std::uint32_t value = 0;
  std::from_chars(text.data(), text.data() + text.size(), value);
  return value;
}

class StylesHandler : public XmlHandler {
 public:
  void start(std::string_view name, const char** attributes) override {
    if (name == "numFmt") {
      custom_.insert_or_assign(parse_id(attribute(attributes, "numFmtId")),
                               std::string(attribute(attributes, "formatCode")));
    } else if (name == "cellXfs") {
      // An xf can also occur outside cellXfs; counting those would shift the indexes that cells
      // refer to.
      in_cell_xfs_ = true;
    } else if (name == "xf" && in_cell_xfs_) {
      xf_format_ids.push_back(parse_id(attribute(attributes, "numFmtId")));
    }
  }
  void end(std::string_view name) override {
    if (name == "cellXfs") in_cell_xfs_ = false;
  }
  void text(std::string_view) override {}

  CellKind kind_of(std::uint32_t format_id) const {
    const auto found = custom_.find(format_id);
    // A code defined in the document wins over the built-in meaning of the same id.
    return found == custom_.end() ? classify_builtin_format(format_id) : classify_format_code(found->second);
  }

  std::vector<std::uint32_t> xf_format_ids;

 private:
  std::map<std::uint32_t, std::string> custom_;
  bool in_cell_xfs_ = false;
};

}  // namespace

std::vector<CellKind> read_style_kinds(std::string_view xml) {
  StylesHandler handler;
  parse_xml_part(xml, handler, "styles");
  std::vector<CellKind> kinds;
  kinds.reserve(handler.xf_format_ids.size());
  for (const auto format_id : handler.xf_format_ids) kinds.push_back(handler.kind_of(format_id));
  return kinds;
}

}  // namespace tabrivo::intake::xlsx
