/*
 * Finds the workbook part of a package and turns the relationship ids of its sheets into part
 * names. read_workbook_info reads relationships twice: for the package itself, with an empty
 * source, to find the workbook part, and then for that part, to find the sheets, shared strings
 * and styles. Between the two, WorkbookHandler collects the sheets and keeps their ids in a
 * parallel list, to be looked up once the second set is there. Targets go through resolve_target,
 * which writes them as paths from the package root.
 */
#include "intake/xlsx/workbook_part.h"

#include <map>

#include "intake/cell.h"
#include "intake/xlsx/xml_part.h"

namespace tabrivo::intake::xlsx {
namespace detail {

// Seen from "xl/workbook.xml", "worksheets/sheet1.xml" gives "xl/worksheets/sheet1.xml", while
// "/xl/styles.xml" gives "xl/styles.xml", because a leading slash leaves out the source's folder.
std::string resolve_target(std::string_view source, std::string_view target) {
  std::vector<std::string_view> segments;
  if (!target.empty() && target.front() == '/') {
    target.remove_prefix(1);
  } else {
    std::string_view folder = source.substr(0, source.rfind('/') == std::string_view::npos ? 0 : source.rfind('/'));
    while (!folder.empty()) {
      const auto slash = folder.find('/');
      segments.push_back(folder.substr(0, slash));
      folder = slash == std::string_view::npos ? std::string_view() : folder.substr(slash + 1);
    }
  }
  while (!target.empty()) {
    const auto slash = target.find('/');
    const std::string_view segment = target.substr(0, slash);
    target = slash == std::string_view::npos ? std::string_view() : target.substr(slash + 1);
    if (segment == "..") {
      // A ".." with no folder left to remove is ignored: from "xl/workbook.xml", "../../a.xml"
      // gives "a.xml".
      if (!segments.empty()) segments.pop_back();
    } else if (!segment.empty() && segment != ".") {
      segments.push_back(segment);
    }
  }
  std::string out;
  for (const auto segment : segments) {
    if (!out.empty()) out += '/';
    out += segment;
  }
  return out;
}

}  // namespace detail

namespace {

struct Relationship {
  std::string type;  // the last segment of the type URI
  std::string part;
};

class RelationshipsHandler : public XmlHandler {
 public:
  RelationshipsHandler(std::string_view source, std::map<std::string, Relationship>& out)
      : source_(source), out_(out) {}
  void start(std::string_view name, const char** attributes) override {
    if (name != "Relationship") return;
    // An external target lies outside the package and names no part, so a sheet that refers to one
    // keeps an empty part.
    if (attribute(attributes, "TargetMode") == "External") return;
    std::string_view type = attribute(attributes, "Type");
    // The front of the URI differs between the transitional and strict forms of the format, the
    // last segment does not. A type without a slash is kept whole.
    type = type.substr(type.rfind('/') == std::string_view::npos ? 0 : type.rfind('/') + 1);
    // emplace keeps the first entry when an Id is repeated.
    out_.emplace(std::string(attribute(attributes, "Id")),
                 Relationship{std::string(type), detail::resolve_target(source_, attribute(attributes, "Target"))});
  }
  void end(std::string_view) override {}
  void text(std::string_view) override {}

 private:
  std::string_view source_;
  std::map<std::string, Relationship>& out_;
};

// The relationships of "xl/workbook.xml" are in "xl/_rels/workbook.xml.rels"; the empty source
// gives "_rels/.rels". A missing part gives an empty map, not an error, which lets the caller fall
// back to its default workbook part.
std::map<std::string, Relationship> read_relationships(const zip::ZipArchive& archive, std::string_view source) {
  const auto slash = source.rfind('/');
  const std::string rels_part = slash == std::string_view::npos
                                    ? "_rels/" + std::string(source) + ".rels"
                                    : std::string(source.substr(0, slash)) + "/_rels/" +
                                          std::string(source.substr(slash + 1)) + ".rels";
  std::map<std::string, Relationship> relationships;
  const auto xml = archive.extract(rels_part);
  if (!xml) return relationships;
  RelationshipsHandler handler(source, relationships);
  parse_xml_part(*xml, handler, rels_part);
  return relationships;
}

class WorkbookHandler : public XmlHandler {
 public:
  explicit WorkbookHandler(WorkbookInfo& info) : info_(info) {}
  void start(std::string_view name, const char** attributes) override {
    if (name == "workbookPr") {
      const std::string_view value = attribute(attributes, "date1904");
      info_.date1904 = value == "1" || value == "true";
    } else if (name == "sheet") {
      if (info_.sheets.size() >= kMaxSheets) {
        throw WorkbookOpenError("more than " + std::to_string(kMaxSheets) + " sheets", FailureCause::TooManySheets);
      }
      // Pushed together with the sheet below, so that one index fits both lists. The attribute is
      // matched by local name: "r:id" is found as "id", and "sheetId" is not mistaken for it.
      rel_ids.emplace_back(attribute(attributes, "id"));
      info_.sheets.push_back({std::string(attribute(attributes, "name")), {}});
    }
  }
  void end(std::string_view) override {}
  void text(std::string_view) override {}

  std::vector<std::string> rel_ids;

 private:
  WorkbookInfo& info_;
};

}  // namespace

WorkbookInfo read_workbook_info(const zip::ZipArchive& archive) {
  std::string workbook_part = "xl/workbook.xml";
  for (const auto& [id, relationship] : read_relationships(archive, "")) {
    if (relationship.type == "officeDocument") workbook_part = relationship.part;
  }
  const auto xml = archive.extract(workbook_part);
  if (!xml) throw zip::ZipError("no workbook part " + workbook_part);

  WorkbookInfo info;
  WorkbookHandler handler(info);
  parse_xml_part(*xml, handler, workbook_part);

  const auto relationships = read_relationships(archive, workbook_part);
  for (std::size_t idx = 0; idx < info.sheets.size(); ++idx) {
    const auto found = relationships.find(handler.rel_ids[idx]);
    // A sheet whose id is not found stays in the list with an empty part, so one bad reference
    // does not keep the workbook from opening.
    if (found != relationships.end()) info.sheets[idx].part = found->second.part;
  }
  for (const auto& [id, relationship] : relationships) {
    if (relationship.type == "sharedStrings") info.shared_strings_part = relationship.part;
    if (relationship.type == "styles") info.styles_part = relationship.part;
  }
  return info;
}

}  // namespace tabrivo::intake::xlsx
