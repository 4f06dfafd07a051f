// The layout memory "tabrivo_layouts.json": every confirmed mapping, keyed
// by the layout of the sheet it was confirmed on (its sheet type, its column
// count and the texts of its header rows), so that next month's export of
// the same system, under any name and in any folder, opens with it applied.
// Title lines above the header (company, period), the path and the file name
// are not part of the key: they change from export to export.
//
// The header rows of a confirmed sheet are found above the row its data
// starts at (before_num): the nearest row holding text (blank rows between
// are skipped), and above it at most two more rows while each fills a column
// the rows below leave empty in all of them and holds two texts or more —
// the upper row of a two-row header (期初余额 over 借方/贷方, 科目编码 merged
// down). A title line is one merged text, or lies over a header row that
// names every column, so it stays out.
//
// Looking a layout up tries the remembered header rows at every position in
// the first rows of a newly opened sheet, so a title line more or less moves
// the data start with it. An entry holds the whole mapping as a saved
// template does (columns, parameters, steps, direction choices) and when it
// was last confirmed; the file keeps the most recently confirmed layouts
// (least recently confirmed dropped first) and refuses an entry too big. It
// is a JsonObjectFile, with the same safety as the saved templates.
#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/json.h"
#include "templates/json_object_file.h"

namespace tabrivo::templates {

inline constexpr std::string_view kLayoutFileName = "tabrivo_layouts.json";

// The cell texts of a sheet's first rows, as read (not yet normalised).
using HeadRows = std::vector<std::vector<std::string>>;

struct LayoutLimits {
  // Layouts kept; confirming one more drops the least recently confirmed.
  std::size_t layouts = 500;
  // The most bytes one entry takes in the file; a bigger one (a sheet with
  // hundreds of columns and long steps) is not remembered.
  std::size_t entry_bytes = 64 * 1024;
  // Header rows are looked for, and data starts remembered, within this
  // many first rows of a sheet.
  std::size_t head_rows = 100;
};

// A header cell's text as the key holds it: every Unicode white space
// removed (at both ends and inside: 科目 编码 and 科目编码 are one header).
std::string normalised_header_text(std::string_view text);

// The header rows above the data that starts at row `data_start` of `head`,
// normalised, each without its empty cells at the end, top row first, and
// the number of rows between the last of them and `data_start`; nullopt
// when no row above holds text.
struct HeaderBlock {
  std::vector<std::vector<std::string>> rows;
  std::size_t gap = 0;
};
std::optional<HeaderBlock> header_above(const HeadRows& head, std::size_t data_start);

// A remembered mapping found for a sheet: the template members with
// before_num moved to where this sheet's data starts and no "year" (it comes
// from the sheet's own dates).
struct RememberedMapping {
  Json mapping;
  std::size_t header_row = 0;  // the last header row in this sheet
};

class LayoutMemory {
 public:
  explicit LayoutMemory(const std::filesystem::path& folder, LayoutLimits limits = {});

  // The layout memory in the user's data folder. Throws DisplayError when
  // the data folder cannot be made or is not the user's.
  static LayoutMemory in_data_folder();

  const std::filesystem::path& path() const noexcept { return file_.path(); }
  const std::filesystem::path& backup_path() const noexcept { return file_.backup_path(); }
  const LayoutLimits& limits() const noexcept { return limits_; }

  // Remembers `mapping` (the template members; its before_num says where the
  // data starts in `head`) for the layout of a sheet of `sheet_type` with
  // `column_count` columns, as the most recently confirmed. Returns false,
  // touching nothing, when the sheet has no header rows within the limits or
  // the entry would be too big. Throws DisplayError when the file cannot be
  // read or written (then unchanged).
  bool remember(const std::string& sheet_type, const HeadRows& head, std::size_t column_count,
                const Json& mapping) const;

  // The most specific remembered mapping whose layout this sheet has (more
  // header rows first, then the most recently confirmed) and that `fits`
  // (when given) accepts; nullopt when none. Never throws: an unreadable
  // file finds nothing (logged).
  std::optional<RememberedMapping> find(std::string_view sheet_type, const HeadRows& head,
                                        std::size_t column_count,
                                        const std::function<bool(const Json&)>& fits = {}) const;

 private:
  JsonObjectFile file_;
  LayoutLimits limits_;
};

// For the batch conversion and the pages alike: the remembered mapping for a
// sheet of `sheet_type` whose first rows are `head` (SheetGrid rows, the
// sheet's `column_count` columns), when its columns still fit the page of
// that sheet type under `balance_style` (every column's field is one the
// page offers). Looks in the user's data folder; never throws.
std::optional<RememberedMapping> find_remembered_mapping(std::string_view sheet_type,
                                                         std::string_view balance_style,
                                                         const Json& head, std::size_t column_count);

// SheetGrid rows (JSON arrays of cell values) as their cell texts, at most
// `limit` rows.
HeadRows head_rows_of_grid(const Json& grid, std::size_t limit);

}  // namespace tabrivo::templates
