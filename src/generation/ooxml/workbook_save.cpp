// Saving a Workbook as a package: shared strings and cell formats of all
// sheets are merged, then every part is rendered in pieces and compressed on
// all cores, and the archive is written under a temporary name and renamed
// into place. Parts written:
//   [Content_Types].xml, _rels/.rels, xl/workbook.xml (+ _rels), xl/styles.xml,
//   xl/sharedStrings.xml, xl/theme/theme1.xml (when the sheets brought one),
//   xl/worksheets/sheetN.xml (+ _rels), xl/commentsN.xml,
//   xl/drawings/vmlDrawingN.vml, xl/externalLinks/externalLinkN.xml (+ _rels).
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <system_error>
#include <unordered_map>

#include "common/display_error.h"
#include "common/log.h"
#include "common/temporary_beside.h"
#include "generation/ooxml/comments.h"
#include "generation/ooxml/external_link.h"
#include "generation/ooxml/ooxml_texts.h"
#include "generation/ooxml/parallel_deflate.h"
#include "generation/ooxml/text_index.h"
#include "generation/ooxml/workbook.h"
#include "generation/ooxml/worksheet_xml.h"
#include "generation/ooxml/zip_writer.h"

namespace tabrivo::generation::ooxml::detail {

namespace {

// Builds the parts of a package from a Workbook and writes them as a zip, to a string or to a
// file. PackageWriter first merges the texts and formats of the sheets into workbook-wide tables,
// since the sheet writers need the new numbers. It then gathers part names and, in step with them,
// lists of piece renderers, which mostly hold references to the writer's own tables and run only
// inside deflate_parts. The tables therefore have to be finished before that call and stay
// untouched during it. The compressed parts then go to write_zip, and a std::exception on the way
// ends in save_failed.
constexpr std::string_view kMainNs = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
constexpr std::string_view kRelNs = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
constexpr std::string_view kPackageRelNs = "http://schemas.openxmlformats.org/package/2006/relationships";
// Shared strings are rendered in slices of this many so that a long table can be spread over
// threads. 40000 strings make two pieces, the second covering 32768 to 39999.
constexpr std::size_t kSharedStringsPerPiece = 32768;

// The arguments are inserted without escaping, so pass only text that is valid inside an
// attribute, as the fixed names and numbers used here are.
std::string relationship(std::string_view id, std::string_view type, std::string_view target) {
  return "<Relationship Id=\"" + std::string(id) + "\" Type=\"" + std::string(kRelNs) + "/" + std::string(type) +
         "\" Target=\"" + std::string(target) + "\"/>";
}

std::string relationships(const std::string& body) {
  return std::string(kXmlDeclaration) + "<Relationships xmlns=\"" + std::string(kPackageRelNs) + "\">" + body +
         "</Relationships>";
}

// The renderer shares ownership of the text, so the text lives as long as any copy of the
// renderer. This also lets the theme be written without copying it.
PieceRenderer fixed(std::shared_ptr<const std::string> text) {
  return [text](std::string& out) { out += *text; };
}

}  // namespace

// Serves a single build(): the merge steps append to the member tables, so a second call on the
// same object would start from filled ones. It keeps a reference to the workbook and views of its
// texts, so the workbook must outlive it and not change meanwhile.
class PackageWriter {
 public:
  explicit PackageWriter(const Workbook& workbook) : workbook_(workbook) {}

  std::vector<NamedPart> build(const SaveOptions& options) {
    const auto& sheets = workbook_.sheets_;
    // Also guards merge_formats, which takes the first sheet without asking whether there is one.
    if (sheets.empty()) throw std::runtime_error("a workbook needs at least one sheet");
    // Both merges must come before the loop over the sheets, where each SheetWriter is given its
    // row of text_ids_ and format_ids_.
    merge_strings();
    merge_formats();

    std::vector<std::string> names;
    // names[i] belongs to pieces[i]; whatever adds to one list must add to the other, as add_fixed
    // does.
    std::vector<std::vector<PieceRenderer>> pieces;
    auto add_fixed = [&](std::string name, std::string text) {
      names.push_back(std::move(name));
      pieces.push_back({fixed(std::make_shared<const std::string>(std::move(text)))});
    };

    // The workbook's own theme wins. Otherwise the first sheet that carries one supplies it, which
    // covers a workbook assembled from sheets copied out of others.
    std::shared_ptr<const std::string> theme = workbook_.theme_;
    for (const auto& sheet : sheets)
      if (!theme) theme = sheet->theme_;

    std::string overrides;
    std::string workbook_rels;
    std::string sheet_entries;
    std::string defined_names;
    writers_.reserve(sheets.size());
    for (std::size_t idx = 0; idx < sheets.size(); ++idx) {
      const Worksheet& sheet = *sheets[idx];
      const std::string number = std::to_string(idx + 1);
      const bool has_comments = !sheet.comments_.empty();
      // "rId1" has to match the vmlDrawing relationship written below for this sheet; an empty id
      // stands for a sheet without comments. Only the first sheet gets true for idx == 0, in line
      // with activeTab="0" in the workbook part.
      writers_.push_back(std::make_unique<SheetWriter>(sheet, text_ids_[idx], format_ids_[idx], idx == 0,
                                                       has_comments ? "rId1" : ""));
      // The renderers below capture this reference and run after the loop. It stays good because
      // the writer sits behind a unique_ptr in writers_, so growth of that vector would move the
      // pointer and not the writer.
      const SheetWriter& writer = *writers_.back();
      names.push_back("xl/worksheets/sheet" + number + ".xml");
      std::vector<PieceRenderer> sheet_pieces;
      for (std::size_t piece = 0; piece < writer.piece_count(); ++piece)
        sheet_pieces.push_back([&writer, piece](std::string& out) { writer.render_piece(piece, out); });
      pieces.push_back(std::move(sheet_pieces));
      overrides += "<Override PartName=\"/xl/worksheets/sheet" + number +
                   ".xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>";
      if (has_comments) {
        add_fixed("xl/worksheets/_rels/sheet" + number + ".xml.rels",
                  relationships(relationship("rId1", "vmlDrawing", "../drawings/vmlDrawing" + number + ".vml") +
                                relationship("rId2", "comments", "../comments" + number + ".xml")));
        add_fixed("xl/comments" + number + ".xml", comments_xml(sheet.comments_));
        add_fixed("xl/drawings/vmlDrawing" + number + ".vml", vml_drawing_xml(sheet.comments_, idx + 1));
        overrides += "<Override PartName=\"/xl/comments" + number +
                     ".xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.comments+xml\"/>";
      }
      // Sheets take rId1 up to the number of sheets, and the sheet entry below uses the same id.
      workbook_rels += relationship("rId" + number, "worksheet", "worksheets/sheet" + number + ".xml");
      sheet_entries += "<sheet name=\"";
      append_escaped_attribute(sheet_entries, sheet.name());
      sheet_entries += "\" sheetId=\"" + number + "\" r:id=\"rId" + number + "\"/>";
      // localSheetId counts from 0 in sheet order, unlike sheetId: a name local to the second
      // sheet gets "1" while that sheet's sheetId is 2.
      for (const LocalName& local : sheet.local_names_) defined_names += defined_name(local, std::to_string(idx));
    }
    // The empty second argument makes defined_name leave out localSheetId, which is what makes the
    // name apply to the whole workbook.
    for (const LocalName& global : workbook_.global_names_) defined_names += defined_name(global, {});

    // Ids after the sheets are given by offset. With 3 sheets, styles is rId4, sharedStrings rId5,
    // theme rId6 and the first external link rId7. The theme's number stays reserved when there is
    // no theme, so the ids have a gap then but never clash.
    const std::size_t count = sheets.size();
    workbook_rels += relationship("rId" + std::to_string(count + 1), "styles", "styles.xml");
    workbook_rels += relationship("rId" + std::to_string(count + 2), "sharedStrings", "sharedStrings.xml");
    if (theme) workbook_rels += relationship("rId" + std::to_string(count + 3), "theme", "theme/theme1.xml");
    std::string external_references;
    for (std::size_t idx = 0; idx < workbook_.external_books_.size(); ++idx) {
      const ExternalBook& book = *workbook_.external_books_[idx];
      const std::string number = std::to_string(idx + 1);
      const std::string id = "rId" + std::to_string(count + 4 + idx);
      workbook_rels += relationship(id, "externalLink", "externalLinks/externalLink" + number + ".xml");
      // The order of these references is what [n] in a formula counts, so it must follow
      // external_books_.
      external_references += "<externalReference r:id=\"" + id + "\"/>";
      add_fixed("xl/externalLinks/externalLink" + number + ".xml", external_link_xml(book));
      add_fixed("xl/externalLinks/_rels/externalLink" + number + ".xml.rels", external_link_relationships(book));
      overrides += "<Override PartName=\"/xl/externalLinks/externalLink" + number +
                   ".xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.externalLink+xml\"/>";
    }

    std::string workbook_xml = std::string(kXmlDeclaration) + "<workbook xmlns=\"" + std::string(kMainNs) +
                               "\" xmlns:r=\"" + std::string(kRelNs) +
                               "\"><bookViews><workbookView xWindow=\"0\" yWindow=\"0\" windowWidth=\"19200\" "
                               "windowHeight=\"11000\" activeTab=\"0\"/></bookViews><sheets>" +
                               sheet_entries + "</sheets>";
    // The workbook schema fixes the order of its children: sheets, externalReferences,
    // definedNames, calcPr. The two optional lists are left out when they would be empty.
    if (!external_references.empty())
      workbook_xml += "<externalReferences>" + external_references + "</externalReferences>";
    if (!defined_names.empty()) workbook_xml += "<definedNames>" + defined_names + "</definedNames>";
    // Not every formula carries a stored result (those read from a template
    // do not), so spreadsheet programs are asked to calculate on opening.
    workbook_xml += "<calcPr calcId=\"191029\" fullCalcOnLoad=\"1\"/></workbook>";

    // The defaults cover parts by extension; .rels and .vml need nothing more. The other .xml
    // parts need an override with their real type, or they would count as plain XML.
    std::string types =
        std::string(kXmlDeclaration) +
        "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
        "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
        "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
        "<Default Extension=\"vml\" ContentType=\"application/vnd.openxmlformats-officedocument.vmlDrawing\"/>"
        "<Override PartName=\"/xl/workbook.xml\" "
        "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>"
        "<Override PartName=\"/xl/styles.xml\" "
        "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml\"/>"
        "<Override PartName=\"/xl/sharedStrings.xml\" "
        "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml\"/>";
    // The override, the relationship and the part itself all hang on the same `theme` pointer, so
    // the three are either all written or all absent.
    if (theme)
      types += "<Override PartName=\"/xl/theme/theme1.xml\" "
               "ContentType=\"application/vnd.openxmlformats-officedocument.theme+xml\"/>";
    types += overrides + "</Types>";

    // Parts in the order readers expect to meet them first.
    std::vector<std::string> head_names = {"[Content_Types].xml", "_rels/.rels", "xl/workbook.xml",
                                           "xl/_rels/workbook.xml.rels", "xl/styles.xml"};
    // Must be filled in exactly the order of head_names, since the two lists are joined by index
    // after compression.
    std::vector<std::vector<PieceRenderer>> head_pieces;
    auto text_piece = [](std::string text) {
      return std::vector<PieceRenderer>{fixed(std::make_shared<const std::string>(std::move(text)))};
    };
    head_pieces.push_back(text_piece(std::move(types)));
    head_pieces.push_back(text_piece(relationships(relationship("rId1", "officeDocument", "xl/workbook.xml"))));
    head_pieces.push_back(text_piece(std::move(workbook_xml)));
    head_pieces.push_back(text_piece(relationships(workbook_rels)));
    head_pieces.push_back(text_piece(styles_->xml()));
    if (theme) {
      head_names.push_back("xl/theme/theme1.xml");
      head_pieces.push_back({fixed(theme)});
    }
    head_names.push_back("xl/sharedStrings.xml");
    head_pieces.push_back(shared_string_pieces());
    head_names.insert(head_names.end(), names.begin(), names.end());
    // The renderers are moved and `pieces` is spent afterwards; the objects they refer to stay in
    // this writer.
    head_pieces.insert(head_pieces.end(), std::make_move_iterator(pieces.begin()),
                       std::make_move_iterator(pieces.end()));

    // Here the renderers actually run, possibly on several threads. They only read strings_ and
    // the sheet writers, and nothing may alter those until this returns.
    auto deflated = deflate_parts(head_pieces, options.compression_level, options.threads);
    std::vector<NamedPart> parts;
    for (std::size_t idx = 0; idx < head_names.size(); ++idx)
      parts.push_back({std::move(head_names[idx]), std::move(deflated[idx])});
    return parts;
  }

 private:
  // Puts a name back together from what reading took apart. Attribute values and the formula are
  // escaped, while keys are written as they are and so must be valid attribute names.
  static std::string defined_name(const LocalName& name, const std::string& local_sheet) {
    std::string out = "<definedName name=\"";
    append_escaped_attribute(out, name.name);
    out += '"';
    if (!local_sheet.empty()) out += " localSheetId=\"" + local_sheet + "\"";
    for (const auto& [key, value] : name.attributes) {
      out += ' ' + key + "=\"";
      append_escaped_attribute(out, value);
      out += '"';
    }
    out += '>';
    append_escaped_text(out, name.formula);
    out += "</definedName>";
    return out;
  }

  // Gives each distinct text one number across all sheets and records, per sheet, how its own
  // numbers translate. If sheet 1 has "A", "B" and sheet 2 has "B", "C", then strings_ becomes A,
  // B, C, text_ids_[0] is {0, 1} and text_ids_[1] is {1, 2}.
  void merge_strings() {
    std::size_t total = 0;
    for (const auto& sheet : workbook_.sheets_) total += sheet->texts_.size();
    // An upper bound, as texts found in several sheets are stored once.
    strings_.reserve(total);
    const auto text_of = [this](std::uint32_t number) { return strings_[number]; };
    for (const auto& sheet : workbook_.sheets_) {
      std::vector<std::uint32_t> ids(sheet->texts_.size());
      bool added = false;
      for (std::size_t idx = 0; idx < ids.size(); ++idx) {
        const std::string_view text = sheet->texts_[static_cast<std::uint32_t>(idx)];
        // The number offered is the position the text will take if it is new, so the push below
        // has to follow at once to keep index and list in step. The index reads texts already
        // stored through text_of.
        ids[idx] = index_.find_or_add(text, static_cast<std::uint32_t>(strings_.size()), text_of, added);
        if (added) strings_.push_back(text);
      }
      text_ids_.push_back(std::move(ids));
    }
  }

  // Does for cell formats what merge_strings does for texts: format_ids_[sheet][n] is the
  // workbook-wide number of that sheet's format n. The builder starts from the default font of the
  // first sheet, so the sheet order has a say in the result.
  void merge_formats() {
    styles_ = std::make_unique<StylesBuilder>(workbook_.sheets_.front()->default_font_);
    for (const auto& sheet : workbook_.sheets_) {
      std::vector<std::uint32_t> ids;
      ids.reserve(sheet->formats_.size());
      for (const CellFormat& format : sheet->formats_) ids.push_back(styles_->add(format));
      format_ids_.push_back(std::move(ids));
    }
  }

  std::vector<PieceRenderer> shared_string_pieces() const {
    std::vector<PieceRenderer> out;
    const std::size_t count = strings_.size();
    // Rounds up, and yields at least one piece so that a workbook without texts still gets an
    // opening and a closing sst tag.
    const std::size_t piece_count = std::max<std::size_t>(1, (count + kSharedStringsPerPiece - 1) / kSharedStringsPerPiece);
    for (std::size_t piece = 0; piece < piece_count; ++piece) {
      // Captures `this`, so the pieces must run while the writer exists. The first piece opens the
      // element and the last one closes it; with a single piece both happen in the same call.
      out.push_back([this, piece, piece_count, count](std::string& text) {
        if (piece == 0)
          text += std::string(kXmlDeclaration) + "<sst xmlns=\"" + std::string(kMainNs) + "\" uniqueCount=\"" +
                  std::to_string(count) + "\">";
        const std::size_t end = std::min(count, (piece + 1) * kSharedStringsPerPiece);
        for (std::size_t idx = piece * kSharedStringsPerPiece; idx < end; ++idx) {
          const std::string_view item = strings_[idx];
          // Without xml:space="preserve" a reader may trim or collapse this white space, so texts
          // that begin or end with a space or tab, or contain a line feed, are marked.
          const bool keep_spaces = !item.empty() && (item.front() == ' ' || item.back() == ' ' ||
                                                     item.find('\n') != std::string_view::npos ||
                                                     item.front() == '\t' || item.back() == '\t');
          text += keep_spaces ? "<si><t xml:space=\"preserve\">" : "<si><t>";
          append_cell_text(text, item);
          text += "</t></si>";
        }
        if (piece + 1 == piece_count) text += "</sst>";
      });
    }
    return out;
  }

  const Workbook& workbook_;
  TextIndex index_;
  // Views into the texts_ of the workbook's sheets, not copies. They hold only while those sheets
  // are alive and unchanged.
  std::vector<std::string_view> strings_;
  std::vector<std::vector<std::uint32_t>> text_ids_;
  std::vector<std::vector<std::uint32_t>> format_ids_;
  std::unique_ptr<StylesBuilder> styles_;
  std::vector<std::unique_ptr<SheetWriter>> writers_;
};

}  // namespace tabrivo::generation::ooxml::detail

namespace tabrivo::generation::ooxml {

namespace {

// Being [[noreturn]], it lets save_to_bytes end its catch block without returning a value.
[[noreturn]] void save_failed(const std::string& detail) {
  common::log_error("saving workbook: " + detail);
  throw common::DisplayError(std::string(kSaveFailedText), detail);
}

}  // namespace

std::string Workbook::save_to_bytes(const SaveOptions& options) const {
  try {
    detail::PackageWriter writer(*this);
    const auto parts = writer.build(options);
    std::string out;
    detail::write_zip(parts, out);
    return out;
  } catch (const std::exception& error) {
    save_failed(error.what());
  }
}

void Workbook::save(const std::filesystem::path& path, const SaveOptions& options) const {
  try {
    detail::PackageWriter writer(*this);
    // The package is fully rendered and compressed before the temporary file is created, so a
    // failure up to here has not touched the disk.
    const auto parts = writer.build(options);
    common::TemporaryBeside temporary(path);
    detail::write_zip(parts, temporary.file());
    // Must stay last: it puts the finished file in place of the old one, so an exception thrown
    // earlier leaves the content at `path` as it was.
    temporary.commit();
  } catch (const std::exception& error) {
    // Adds the path to the logged detail, which save_to_bytes has no use for.
    save_failed(path.string() + ": " + error.what());
  }
}

}  // namespace tabrivo::generation::ooxml
