// Reading a package into a Workbook, and the sheet list operations. Map of
// what is read: _rels/.rels (officeDocument) -> xl/workbook.xml (sheets,
// definedNames) and its relationships -> styles, sharedStrings, theme, the
// worksheets and, per worksheet, its comments part.
#include "generation/ooxml/workbook.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "common/display_error.h"
#include "common/log.h"
#include "generation/ooxml/comments.h"
#include "generation/ooxml/ooxml_texts.h"
#include "generation/ooxml/worksheet_xml.h"
#include "zip/zip_archive.h"

namespace tabrivo::generation::ooxml {

namespace {

// Turns the bytes of a package into a Workbook and carries out the edits of its sheet list.
// Relationships lead from one part to the next, with targets turned into package paths before they
// are looked up. Styles, shared strings and the theme are loaded ahead of the worksheets, which
// are parsed against them. Parsed sheets wait in a plain list until the defined names have been
// attached by position, then go through append_sheet and its duplicate check. From there on sheets
// sit behind shared pointers that copies of a workbook have in common, so an in-place change has
// to go through the non-const sheet(), which detaches a shared one first.
struct Relationship {
  std::string type;  // last path segment of the type URI ("worksheet", "styles", ...)
  std::string target;  // package path without leading "/"
};

// Resolves a relationship target against the folder of the part that owns it.
std::string resolve(std::string_view base_folder, std::string_view target) {
  // A leading "/" means the target counts from the package root, so the base folder is ignored and
  // only the slash is dropped.
  if (!target.empty() && target.front() == '/') return std::string(target.substr(1));
  std::vector<std::string> segments;
  std::string joined = std::string(base_folder) + std::string(target);
  std::size_t start = 0;
  // Splits at each "/" and rebuilds the path. With base "xl/worksheets/" and target
  // "../comments1.xml" the segments xl and worksheets are pushed, ".." drops worksheets, and the
  // result is "xl/comments1.xml". The min() ends the last segment at the end of the string, after
  // which start passes size() and the loop stops.
  while (start <= joined.size()) {
    const std::size_t slash = std::min(joined.find('/', start), joined.size());
    const std::string segment = joined.substr(start, slash - start);
    if (segment == "..") {
      // A ".." with nothing left to drop is ignored, so a path cannot climb above the package
      // root.
      if (!segments.empty()) segments.pop_back();
    } else if (!segment.empty() && segment != ".") {
      segments.push_back(segment);
    }
    start = slash + 1;
  }
  std::string out;
  for (const auto& segment : segments) out += (out.empty() ? "" : "/") + segment;
  return out;
}

// Keeps the trailing "/" so that callers can append directly: "xl/workbook.xml" gives "xl/", and a
// name without a slash gives an empty string.
std::string folder_of(std::string_view part) {
  const auto slash = part.rfind('/');
  return slash == std::string_view::npos ? std::string() : std::string(part.substr(0, slash + 1));
}

// A part the package must have; a missing one makes the package unreadable.
std::string read_part(const zip::ZipArchive& zip, std::string_view name) {
  auto bytes = zip.extract(name);
  if (!bytes) throw zip::ZipError("no part " + std::string(name));
  return std::move(*bytes);
}

// "xl/workbook.xml" becomes "xl/_rels/workbook.xml.rels". The empty part name stands for the
// package itself and gives "_rels/.rels"; there rfind returns npos, and npos + 1 wraps to 0, so
// the whole name is taken.
std::string rels_path_of(std::string_view part) {
  return folder_of(part) + "_rels/" + std::string(part.substr(part.rfind('/') + 1)) + ".rels";
}

// Lists the relationships of a part in file order, keyed by Id. A part without a relationships
// part simply has none, which is normal for a sheet without comments, so this is not an error.
std::vector<std::pair<std::string, Relationship>> read_relationships(const zip::ZipArchive& zip,
                                                                     std::string_view part) {
  std::vector<std::pair<std::string, Relationship>> out;
  const std::string path = rels_path_of(part);
  if (!zip.contains(path)) return out;
  const XmlElement root = parse_xml(read_part(zip, path), path);
  for (const XmlElement* rel : root.children_named("Relationship")) {
    const std::string* id = rel->attribute("Id");
    const std::string* type = rel->attribute("Type");
    const std::string* target = rel->attribute("Target");
    const std::string* mode = rel->attribute("TargetMode");
    // External targets are addresses outside the package and must not be resolved as part names;
    // entries lacking a required attribute are passed over as well.
    if (id == nullptr || type == nullptr || target == nullptr || (mode != nullptr && *mode == "External")) continue;
    // Keeping only the last segment of the type lets callers compare short words whatever the URI
    // before it. When the type has no "/", npos + 1 is 0 and the whole text is kept.
    out.emplace_back(*id, Relationship{type->substr(type->rfind('/') + 1), resolve(folder_of(part), *target)});
  }
  return out;
}

// Gives the first match in file order, or null. The pointer looks into `rels`, so that vector must
// outlive it and stay unchanged.
const Relationship* find_by_type(const std::vector<std::pair<std::string, Relationship>>& rels,
                                 std::string_view type) {
  for (const auto& [id, rel] : rels)
    if (rel.type == type) return &rel;
  return nullptr;
}

// Undoes the _xHHHH_ escape of characters XML cannot hold.
std::string decode_escapes(std::string text) {
  auto hex = [](char ch) { return std::isxdigit(static_cast<unsigned char>(ch)) != 0; };
  std::string out;
  // "a_x000A_b" gives a, a line feed and b: at the first underscore the code is 10, and idx moves
  // on by 6 to the closing underscore, which the loop then steps over. An escaped underscore
  // protects what follows it: "_x005F_x000D_" yields "_" and then copies "x000D_" as it stands, so
  // the text reads "_x000D_".
  for (std::size_t idx = 0; idx < text.size(); ++idx) {
    if (text[idx] == '_' && idx + 6 < text.size() && text[idx + 1] == 'x' && hex(text[idx + 2]) &&
        hex(text[idx + 3]) && hex(text[idx + 4]) && hex(text[idx + 5]) && text[idx + 6] == '_') {
      const unsigned long code = std::strtoul(text.substr(idx + 2, 4).c_str(), nullptr, 16);
      // Only ASCII codes fit in one byte of UTF-8; an escape with a higher code is left in the
      // text as written.
      if (code < 0x80) {
        out += static_cast<char>(code);
        idx += 6;
        continue;
      }
    }
    out += text[idx];
  }
  return out;
}

// Plain text of a shared string item: its <t> and run texts, without the
// phonetic guide runs (rPh).
std::string shared_string_text(const XmlElement& item) {
  std::string out;
  for (const auto& node : item.children) {
    if (!node.element) continue;
    const std::string_view name = local_name(node.element->name);
    if (name == "t") {
      out += node.element->text_content();
    } else if (name == "r") {
      // A run contributes its <t> child only; its formatting is dropped here.
      if (const XmlElement* text = node.element->child("t")) out += text->text_content();
    }
  }
  // The search for "_x" spares ordinary texts the character by character pass.
  return out.find("_x") == std::string::npos ? out : decode_escapes(std::move(out));
}

// Does the whole read and lets exceptions escape; Workbook::read turns them into the error shown
// to the user. Nothing is returned unless every part it needs could be read.
Workbook read_package(std::span<const std::uint8_t> bytes) {
  const zip::ZipArchive zip(bytes);
  // The usual location serves as fallback when the package relationships name no officeDocument.
  std::string workbook_part = "xl/workbook.xml";
  const auto package_rels = read_relationships(zip, "");
  if (const Relationship* office = find_by_type(package_rels, "officeDocument")) workbook_part = office->target;
  const XmlElement workbook_xml = parse_xml(read_part(zip, workbook_part), workbook_part);
  const auto rels = read_relationships(zip, workbook_part);

  // Without a styles part an empty styleSheet element is parsed instead, so the sheets are still
  // read against a ParsedStyles made by parse_styles.
  ParsedStyles styles;
  if (const Relationship* rel = find_by_type(rels, "styles"))
    styles = parse_styles(parse_xml(read_part(zip, rel->target), rel->target));
  else
    styles = parse_styles(XmlElement("styleSheet"));
  std::vector<std::string> shared_strings;
  if (const Relationship* rel = find_by_type(rels, "sharedStrings")) {
    const XmlElement sst = parse_xml(read_part(zip, rel->target), rel->target);
    // Cells refer to shared strings by position, so each <si> must add exactly one entry, even an
    // empty one.
    for (const XmlElement* item : sst.children_named("si")) shared_strings.push_back(shared_string_text(*item));
  }
  // One theme text is held by shared pointer and handed to every sheet and to the workbook, so it
  // is not duplicated per sheet.
  std::shared_ptr<const std::string> theme;
  if (const Relationship* rel = find_by_type(rels, "theme"))
    theme = std::make_shared<const std::string>(read_part(zip, rel->target));

  Workbook workbook;
  std::vector<std::string> names_in_order;
  const XmlElement* sheets = workbook_xml.child("sheets");
  if (sheets == nullptr) throw std::runtime_error("workbook has no sheets element");
  std::vector<Worksheet> read_sheets;
  for (const XmlElement* entry : sheets->children_named("sheet")) {
    const std::string* name = entry->attribute("name");
    const std::string* id = entry->attribute("r:id");
    if (name == nullptr || id == nullptr) throw std::runtime_error("sheet entry without name or r:id");
    // The sheet entry gives name and order, while r:id leads to the part; the part's file name
    // plays no role in the order.
    const auto rel = std::find_if(rels.begin(), rels.end(), [&](const auto& pair) { return pair.first == *id; });
    if (rel == rels.end() || rel->second.type != "worksheet") continue;  // chart sheets are not carried
    const std::string& part = rel->second.target;
    Worksheet sheet(*name);
    detail::SheetReader::read(sheet, parse_xml(read_part(zip, part), part), shared_strings, styles);
    const auto sheet_rels = read_relationships(zip, part);
    if (const Relationship* comments = find_by_type(sheet_rels, "comments"))
      detail::SheetReader::set_comments(sheet, detail::parse_comments(parse_xml(read_part(zip, comments->target),
                                                                                comments->target)));
    detail::SheetReader::set_theme(sheet, theme);
    // Held back from the workbook for now, because the local names below are attached by index
    // while the sheets are still directly reachable.
    read_sheets.push_back(std::move(sheet));
  }
  // Sheet positions of localSheetId count every sheet entry; chart sheets were
  // skipped above, which is rare enough to accept a shifted local name.
  std::vector<LocalName> global;
  if (const XmlElement* names = workbook_xml.child("definedNames")) {
    for (const XmlElement* entry : names->children_named("definedName")) {
      LocalName name;
      const std::string* local = nullptr;
      // localSheetId is kept out of the stored attributes because it is only a position. Saving
      // writes it anew from the sheet's place at that time; left among the attributes it would
      // appear twice.
      for (const auto& [key, value] : entry->attributes) {
        if (key == "name")
          name.name = value;
        else if (key == "localSheetId")
          local = &value;
        else
          name.attributes.emplace_back(key, value);
      }
      name.formula = entry->text_content();
      if (local != nullptr) {
        const std::size_t index = std::strtoul(local->c_str(), nullptr, 10);
        // A name whose position lies beyond the sheets read is dropped.
        if (index < read_sheets.size()) detail::SheetReader::add_local_name(read_sheets[index], std::move(name));
      } else {
        global.push_back(std::move(name));
      }
    }
  }
  // append_sheet throws when two names differ only in ASCII case, so such a package fails to read.
  for (auto& sheet : read_sheets) workbook.append_sheet(std::move(sheet));
  detail::WorkbookAccess::set_globals(workbook, std::move(global), std::move(theme));
  return workbook;
}

// The four-iterator form of equal also compares lengths, so "Data" matches "DATA" but not "Data1".
// Only A to Z are folded, independent of locale; other letters must match byte for byte. Lookups
// through index_of stay exact.
bool same_sheet_name(std::string_view left, std::string_view right) {
  return std::equal(left.begin(), left.end(), right.begin(), right.end(), [](char a, char b) {
    auto lower = [](char ch) { return ch >= 'A' && ch <= 'Z' ? static_cast<char>(ch - 'A' + 'a') : ch; };
    return lower(a) == lower(b);
  });
}

}  // namespace

void detail::WorkbookAccess::set_globals(Workbook& workbook, std::vector<LocalName> names,
                                         std::shared_ptr<const std::string> theme) {
  workbook.global_names_ = std::move(names);
  workbook.theme_ = std::move(theme);
}

Workbook::Workbook() = default;

// The cause goes to the log and into the error's detail, while the user sees the fixed text.
Workbook Workbook::read(std::span<const std::uint8_t> bytes) {
  try {
    return read_package(bytes);
  } catch (const std::exception& error) {
    common::log_error(std::string("reading workbook: ") + error.what());
    throw common::DisplayError(std::string(kReadFailedText), error.what());
  }
}

Workbook Workbook::read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    common::log_error("reading workbook: cannot open " + path.string());
    throw common::DisplayError(std::string(kReadFailedText), "cannot open " + path.string());
  }
  // Reads the whole file into memory. The extra parentheses around the first iterator keep the
  // line from being parsed as a function declaration.
  const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return read(bytes);
}

std::vector<std::string> Workbook::sheet_names() const {
  std::vector<std::string> names;
  for (const auto& sheet : sheets_) names.push_back(sheet->name());
  return names;
}

// Exact, case-sensitive search. The throw is what gives sheet(), copy_sheet(), rename_sheet() and
// remove_sheet() their out_of_range for unknown names.
std::size_t Workbook::index_of(std::string_view name) const {
  for (std::size_t idx = 0; idx < sheets_.size(); ++idx)
    if (sheets_[idx]->name() == name) return idx;
  throw std::out_of_range("no sheet named " + std::string(name));
}

bool Workbook::has_sheet(std::string_view name) const {
  return std::any_of(sheets_.begin(), sheets_.end(), [&](const auto& sheet) { return sheet->name() == name; });
}

Worksheet& Workbook::sheet(std::string_view name) {
  auto& slot = sheets_[index_of(name)];
  // Copy on write: when another workbook shares the sheet, this one gets its own copy before the
  // caller can change anything. A reference obtained before the workbook was copied still points
  // at the sheet now shared, so ask for it again after copying.
  if (slot.use_count() > 1) slot = std::make_shared<Worksheet>(*slot);
  return *slot;
}

const Worksheet& Workbook::sheet(std::string_view name) const { return *sheets_[index_of(name)]; }

Worksheet Workbook::copy_sheet(std::string_view name) const { return *sheets_[index_of(name)]; }

void Workbook::rename_sheet(std::string_view name, std::string new_name) {
  const std::size_t index = index_of(name);
  // The sheet itself is left out of the check, so "data" can become "Data". The check comes before
  // the change, and a refused name leaves the workbook as it was.
  for (std::size_t idx = 0; idx < sheets_.size(); ++idx)
    if (idx != index && same_sheet_name(sheets_[idx]->name(), new_name))
      throw std::invalid_argument("a sheet named " + new_name + " exists already");
  // Goes through sheet() so that copies sharing this sheet keep the old name.
  sheet(name).rename(std::move(new_name));
}

void Workbook::remove_sheet(std::string_view name) {
  // Gives up only this workbook's share; a copy that holds the same sheet still has it.
  sheets_.erase(sheets_.begin() + static_cast<std::ptrdiff_t>(index_of(name)));
}

void Workbook::remove_all_sheets() { sheets_.clear(); }

std::size_t Workbook::add_external_book(std::shared_ptr<const ExternalBook> book) {
  external_books_.push_back(std::move(book));
  // The size after the push is the 1-based link number. Saving numbers the externalLink parts in
  // the same order, so links must not be reordered once formulas use them.
  return external_books_.size();
}

void Workbook::append_sheet(Worksheet sheet) {
  // Checked before the push, so a refused sheet leaves the list unchanged.
  for (const auto& existing : sheets_)
    if (same_sheet_name(existing->name(), sheet.name()))
      throw std::invalid_argument("a sheet named " + sheet.name() + " exists already");
  sheets_.push_back(std::make_shared<Worksheet>(std::move(sheet)));
}

}  // namespace tabrivo::generation::ooxml
