/*
 * Remembers the column mapping confirmed for a table and finds it again for a later table with the
 * same header. remember cuts the header out of the rows above the data and stores it with the
 * sheet type, column count, gap and mapping. find searches the top rows of a new table for the
 * stored headers and works out before_num from where the header now stands. Headers are compared
 * for exact equality, so both sides must pass through normalised_row. Both go through the JSON
 * file object, which locks the changes.
 */
#include "templates/layout_memory.h"

#include <fmt/chrono.h>
#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <cstdint>

#include "common/cell_text.h"
#include "common/display_error.h"
#include "common/log.h"
#include "common/text.h"
#include "mapping/mapping_checks.h"
#include "mapping/mapping_page.h"
#include "templates/layout_texts.h"
#include "user_files/user_folders.h"

namespace tabrivo::templates {
namespace {

constexpr JsonFileTexts kFileTexts{texts::kLayoutFileNotObject, texts::kLayoutFileUnreadable,
                                   texts::kLayoutFileUnwritable, texts::kLayoutFileRefused,
                                   texts::kLayoutBackupFailed};

constexpr const char* kLayoutsMember = "layouts";
// Blank rows skipped between the header and the data.
constexpr std::size_t kMaxBlankRowsSkipped = 2;
// Bounds the header both when it is built and when a stored entry is read, so lowering it makes
// longer stored headers be skipped.
constexpr std::size_t kMaxHeaderRows = 3;

using Row = std::vector<std::string>;

// Drops empty cells at the end only, so padding on the right does not matter while inner gaps keep
// their columns: {"A ", "", "B", " "} becomes {"A", "", "B"}. A blank row becomes an empty one,
// which header_above tests for.
Row normalised_row(const Row& cells) {
  Row row;
  row.reserve(cells.size());
  for (const auto& cell : cells) row.push_back(normalised_header_text(cell));
  while (!row.empty() && row.back().empty()) row.pop_back();
  return row;
}

std::size_t texts_in(const Row& row) {
  return static_cast<std::size_t>(std::count_if(row.begin(), row.end(), [](const auto& t) { return !t.empty(); }));
}

// A whole number of 0 or more, however the JSON holds it.
std::optional<std::size_t> natural(const Json& value) {
  // Parsed numbers of 0 or more are unsigned, while a value set from a signed integer is not;
  // hence the second test. Negatives and fractions give nullopt.
  if (value.is_number_unsigned()) return value.get<std::size_t>();
  if (value.is_number_integer() && value.get<std::int64_t>() >= 0) {
    return static_cast<std::size_t>(value.get<std::int64_t>());
  }
  return std::nullopt;
}

bool has_text_at(const Row& row, std::size_t column) { return column < row.size() && !row[column].empty(); }

// Whether `upper` holds text in a column that every row of `block` leaves
// empty, left of the block's last text.
bool fills_a_gap(const Row& upper, const std::vector<Row>& block) {
  // With a block of {"A", "", "", "D"} the width is 4, and an upper row {"", "B"} fills column 1.
  // Text only above A and D, or beyond column 3, fills nothing.
  std::size_t width = 0;
  for (const auto& row : block) width = std::max(width, row.size());
  for (std::size_t column = 0; column < width; ++column) {
    const bool empty_below =
        std::none_of(block.begin(), block.end(), [column](const Row& row) { return has_text_at(row, column); });
    if (empty_below && has_text_at(upper, column)) return true;
  }
  return false;
}

std::string now_text() {
  // Without the rounding down to seconds, %S would also print the clock's fraction.
  return fmt::format("{:%Y-%m-%dT%H:%M:%SZ}",
                     std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now()));
}

// An entry of the file as it is stored; malformed entries (a hand edit) are
// skipped by whoever reads them.
struct StoredLayout {
  // Points into the parsed file content, which must outlive this struct.
  const Json* entry = nullptr;
  std::vector<Row> header;
  std::size_t gap = 0;
};

// Gives nullopt for entries of another sheet type or column count as well as for malformed ones,
// so the caller needs a single test.
std::optional<StoredLayout> stored_layout(const Json& entry, std::string_view sheet_type, std::size_t columns) {
  if (!entry.is_object()) return std::nullopt;
  const auto type = entry.find("sheetType");
  const auto width = entry.find("columns");
  const auto header = entry.find("header");
  const auto gap = entry.find("gap");
  const auto mapping = entry.find("mapping");
  if (type == entry.end() || !type->is_string() || *type != sheet_type) return std::nullopt;
  if (width == entry.end() || natural(*width) != columns) return std::nullopt;
  // An empty header must not get through: header_position subtracts 1 from its size, which would
  // wrap around at 0.
  if (header == entry.end() || !header->is_array() || header->empty() || header->size() > kMaxHeaderRows) {
    return std::nullopt;
  }
  if (gap == entry.end() || !natural(*gap) || mapping == entry.end() || !mapping->is_object()) {
    return std::nullopt;
  }
  StoredLayout layout{&entry, {}, *natural(*gap)};
  for (const Json& row : *header) {
    if (!row.is_array()) return std::nullopt;
    Row texts;
    for (const Json& cell : row) {
      // Stored texts are compared as they are, not normalised again, so one edited to contain
      // white space matches no row.
      if (!cell.is_string()) return std::nullopt;
      texts.push_back(cell.get<std::string>());
    }
    layout.header.push_back(std::move(texts));
  }
  return layout;
}

// The gap is not part of the key, so confirming the same header with a different gap replaces the
// older entry. A member missing from `entry` compares as null; `key` must have all three.
bool same_key(const Json& entry, const Json& key) {
  return entry.is_object() && entry.value("sheetType", Json()) == key["sheetType"] &&
         entry.value("columns", Json()) == key["columns"] && entry.value("header", Json()) == key["header"];
}

// The row, counted from the top, where `header` ends in `rows` (the header's
// first appearance), or nullopt.
std::optional<std::size_t> header_position(const std::vector<Row>& header, const std::vector<Row>& rows) {
  // For a header of 2 rows the first bottom tried is 1, which compares rows 0 and 1. With fewer
  // rows than the header has, the loop does not run.
  for (std::size_t bottom = header.size() - 1; bottom < rows.size(); ++bottom) {
    if (std::equal(header.begin(), header.end(), rows.begin() + static_cast<std::ptrdiff_t>(bottom + 1 - header.size()))) {
      return bottom;
    }
  }
  return std::nullopt;
}

}  // namespace

// Removes white space inside the text too, so "Unit  Price" and "UnitPrice" are equal. It steps by
// code point, so multi-byte characters are copied whole.
std::string normalised_header_text(std::string_view text) {
  std::string kept;
  kept.reserve(text.size());
  for (std::size_t pos = 0; pos < text.size();) {
    const std::size_t start = pos;
    if (!common::is_white_space(common::next_code_point(text, pos))) kept.append(text.substr(start, pos - start));
  }
  return kept;
}

std::optional<HeaderBlock> header_above(const HeadRows& head, std::size_t data_start) {
  // `data_start` is the index of the first data row, and only rows before it are read, so it may
  // equal head.size().
  if (data_start == 0 || data_start > head.size()) return std::nullopt;
  std::size_t bottom = data_start - 1;
  Row row = normalised_row(head[bottom]);
  for (std::size_t skipped = 0; row.empty(); ++skipped) {
    // With data_start 5 and rows 4 and 3 blank, row 2 becomes the bottom and the gap is 5 - 1 - 2
    // = 2. A third blank row ends the search.
    if (skipped == kMaxBlankRowsSkipped || bottom == 0) return std::nullopt;
    row = normalised_row(head[--bottom]);
  }
  HeaderBlock block{{std::move(row)}, data_start - 1 - bottom};
  for (std::size_t top = bottom; top > 0 && block.rows.size() < kMaxHeaderRows; --top) {
    Row upper = normalised_row(head[top - 1]);
    // A title line with a single text stops the block here. {"Code", "Name", "Amount"} above {"",
    // "", "Debit", "Credit"} is taken in, since it fills columns 0 and 1.
    if (texts_in(upper) < 2 || !fills_a_gap(upper, block.rows)) break;
    block.rows.insert(block.rows.begin(), std::move(upper));
  }
  return block;
}

LayoutMemory::LayoutMemory(const std::filesystem::path& folder, LayoutLimits limits)
    : file_(folder, kLayoutFileName, kFileTexts), limits_(limits) {}

LayoutMemory LayoutMemory::in_data_folder() { return LayoutMemory(user_files::data_folder()); }

bool LayoutMemory::remember(const std::string& sheet_type, const HeadRows& head, std::size_t column_count,
                            const Json& mapping) const {
  const auto before = mapping.find("before_num");
  if (before == mapping.end() || !natural(*before)) return false;
  const std::size_t data_start = *natural(*before);
  // find looks at no more than head_rows rows, so a header accepted here lies within its reach if
  // the table comes again unchanged.
  if (data_start > limits_.head_rows) return false;
  const auto block = header_above(head, data_start);
  if (!block) return false;

  Json entry{{"sheetType", sheet_type},
             {"columns", column_count},
             {"header", block->rows},
             {"gap", block->gap},
             {"lastUsed", now_text()},
             {"mapping", mapping}};
  std::size_t bytes = 0;
  try {
    // Measures the compact form, and also meets text that is not valid UTF-8 before the file is
    // locked or read.
    bytes = entry.dump().size();
  } catch (const Json::exception& error) {
    common::log_warning(fmt::format("layout of {} not remembered: {}", sheet_type, error.what()));
    return false;
  }
  if (bytes > limits_.entry_bytes) {
    common::log_info(fmt::format("layout of {} not remembered: {} bytes", sheet_type, bytes));
    return false;
  }
  file_.update([&](Json& content) {
    // Creates the member as null when it is missing, and the next line makes it an array. Other
    // members of the file are kept.
    Json& layouts = content[kLayoutsMember];
    if (!layouts.is_array()) layouts = Json::array();
    Json kept = Json::array();
    for (auto& stored : layouts) {
      if (stored.is_object() && !same_key(stored, entry)) kept.push_back(std::move(stored));
    }
    // Moved only after the loop, because same_key reads it for each stored object. An entry
    // confirmed again thus goes to the end.
    kept.push_back(std::move(entry));
    // Kept in the order of confirmation, so the least recently confirmed go first.
    const std::size_t excess = kept.size() > limits_.layouts ? kept.size() - limits_.layouts : 0;
    // With a limit of 3 and 4 entries kept, excess is 1 and the first entry goes.
    kept.erase(kept.begin(), kept.begin() + static_cast<std::ptrdiff_t>(excess));
    layouts = std::move(kept);
  });
  return true;
}

std::optional<RememberedMapping> LayoutMemory::find(std::string_view sheet_type, const HeadRows& head,
                                                    std::size_t column_count,
                                                    const std::function<bool(const Json&)>& fits) const {
  // Must stay alive until the return, since the matches hold pointers into it. A missing file is
  // not created by a lookup.
  const std::optional<Json> content = file_.read_object();
  if (!content) return std::nullopt;
  const auto layouts = content->find(kLayoutsMember);
  if (layouts == content->end() || !layouts->is_array()) return std::nullopt;

  std::vector<Row> rows;
  for (std::size_t index = 0; index < std::min(head.size(), limits_.head_rows); ++index) {
    rows.push_back(normalised_row(head[index]));
  }
  struct Match {
    std::size_t header_rows;
    std::size_t order;
    std::size_t bottom;
    std::size_t gap;
    const Json* entry;
  };
  std::vector<Match> matches;
  for (std::size_t order = 0; order < layouts->size(); ++order) {
    const auto layout = stored_layout((*layouts)[order], sheet_type, column_count);
    if (!layout) continue;
    if (const auto bottom = header_position(layout->header, rows)) {
      matches.push_back({layout->header.size(), order, *bottom, layout->gap, layout->entry});
    }
  }
  // Headers of more rows come first, being the more specific, then the later entry in the file. A
  // 2-row header at order 0 beats a 1-row one at order 5.
  std::sort(matches.begin(), matches.end(), [](const Match& a, const Match& b) {
    return a.header_rows != b.header_rows ? a.header_rows > b.header_rows : a.order > b.order;
  });
  for (const auto& match : matches) {
    Json mapping = match.entry->at("mapping");
    // A header ending at row 2 with a gap of 1 gives 2 + 1 + 1 = 4 rows before the data. The
    // mapping is a copy, so the parsed content keeps its stored number.
    mapping["before_num"] = match.bottom + 1 + match.gap;
    mapping.erase("year");
    // A refused mapping does not end the search; the next match is tried. An empty `fits` accepts
    // the first.
    if (fits && !fits(mapping)) continue;
    return RememberedMapping{std::move(mapping), match.bottom};
  }
  return std::nullopt;
}

HeadRows head_rows_of_grid(const Json& grid, std::size_t limit) {
  HeadRows rows;
  if (!grid.is_array()) return rows;
  for (const Json& row : grid) {
    if (rows.size() == limit) break;
    Row texts;
    // A row that is not an array still adds an empty row, so later row numbers stay in step with
    // the grid.
    if (row.is_array()) {
      for (const Json& cell : row) texts.push_back(common::cell_text(cell));
    }
    rows.push_back(std::move(texts));
  }
  return rows;
}

std::optional<RememberedMapping> find_remembered_mapping(std::string_view sheet_type, std::string_view balance_style,
                                                         const Json& head, std::size_t column_count) {
  const auto page = mapping::page_for_sheet_type(sheet_type);
  if (!page) return std::nullopt;
  const auto fits = [&](const Json& remembered) {
    const auto columns = remembered.find("columns_name");
    // One unsuitable column rejects the whole mapping: there must be column_count entries, each
    // with a text title that the page offers for this balance style.
    if (columns == remembered.end() || !columns->is_array() || columns->size() != column_count) return false;
    return std::all_of(columns->begin(), columns->end(), [&](const Json& column) {
      return column.is_object() && column.contains("title") && column["title"].is_string() &&
             mapping::is_offered_field(*page, balance_style, column["title"].get<std::string>());
    });
  };
  // A failed lookup is logged and treated as nothing remembered, so the caller can go on without a
  // mapping.
  try {
    const auto memory = LayoutMemory::in_data_folder();
    return memory.find(sheet_type, head_rows_of_grid(head, memory.limits().head_rows), column_count, fits);
  } catch (const std::exception& error) {
    common::log_warning(fmt::format("remembered mapping of {} not looked up: {}", sheet_type, error.what()));
    return std::nullopt;
  }
}

}  // namespace tabrivo::templates
