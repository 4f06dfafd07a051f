/*
 * Turns a saved mapping and a grid into one title and label per grid column plus two sets of
 * parameters, one kept as JSON for the cleaning and one typed for deriving cells. apply_mapping
 * comes first; the other functions work on the AppliedMapping it returns, and the two checks look
 * their columns up by title, the first match counting. Those checks read the grid's cells again,
 * change nothing and leave it to the caller what to do with the answer.
 */
#include "mapping/column_mapping.h"

#include <algorithm>
#include <optional>
#include <set>

#include "common/cell_text.h"
#include "common/text.h"

namespace tabrivo::mapping {
namespace {

constexpr std::string_view kCode = "科目编号";
constexpr int kColumnWidth = 160;
constexpr std::string_view kColumnBackground = "#efefef";

// A null, a text such as "2" or a floating-point 2.0 counts as 0, so that a row limit not given as
// an integer cuts nothing off.
std::int64_t count_or_zero(const Json& value) {
  return value.is_number_integer() ? value.get<std::int64_t>() : 0;
}

Json column_object(std::uint64_t data_key, const std::string& title, std::string_view label) {
  return Json{{"dataKey", data_key},
              {"title", title},
              {"label", std::string(label)},
              {"width", kColumnWidth},
              {"background", std::string(kColumnBackground)},
              {"padding", 0},
              {"repeat", false}};
}

// Cuts at each # and drops empty pieces: "合计##小计" gives 合计 and 小计. An empty piece would be found
// in every text, and has_repeated_codes would then pass over every text code.
std::vector<std::string> split_keywords(const std::string& keywords) {
  std::vector<std::string> pieces;
  std::size_t start = 0;
  while (start <= keywords.size()) {
    const auto end = std::min(keywords.find('#', start), keywords.size());
    if (end > start) pieces.push_back(keywords.substr(start, end - start));
    start = end + 1;
  }
  return pieces;
}

}  // namespace

AppliedMapping apply_mapping(const Json& mapping, const common::GridRows& grid) {
  AppliedMapping applied;
  // The first row gives the columns; an empty grid has none.
  const std::size_t width = grid.row_count() == 0 ? 0 : grid.row_width(0).value_or(0);
  std::vector<std::optional<std::size_t>> columns;
  for (std::size_t position = 0; position < width; ++position) columns.emplace_back(position);
  std::vector<std::string> first_row;
  if (width > 0) {
    // The texts are copied because visit_row_texts reuses its vector and the reference ends with
    // the call.
    visit_row_texts(grid, 0, 1, columns,
                    [&first_row](std::size_t, const std::vector<std::string>& texts) { first_row = texts; });
  }

  const Json& names = mapping.at("columns_name");
  for (std::size_t position = 0; position < first_row.size(); ++position) {
    // Names go by position alone: with three names and five columns, columns 3 and 4 take their
    // first-row text and an empty label. Names beyond the grid's width are not read.
    if (position < names.size()) {
      applied.titles.push_back(names[position].at("title").get<std::string>());
      applied.labels.push_back(names[position].at("label").get<std::string>());
    } else {
      applied.titles.push_back(std::move(first_row[position]));
      applied.labels.emplace_back();
    }
  }

  // These members are copied as they stand, while the derivation below converts them: a year that
  // is not an integer stays here but is unset there.
  applied.clearing = Json{{"year", mapping.at("year")},
                          {"account_num", mapping.at("account_num")},
                          {"account_name", mapping.at("account_name")},
                          {"before_num", mapping.at("before_num")},
                          {"after_num", mapping.at("after_num")},
                          {"column_name", mapping.at("column_name")},
                          {"keywords", mapping.at("keywords")}};

  auto& derivation = applied.derivation;
  const Json& year = mapping.at("year");
  derivation.year = year.is_number_integer() ? std::optional(year.get<std::int64_t>()) : std::nullopt;
  derivation.account_num = mapping.at("account_num").get<std::string>();
  derivation.account_name = mapping.at("account_name").get<std::string>();
  derivation.before_num = count_or_zero(mapping.at("before_num"));
  derivation.after_num = count_or_zero(mapping.at("after_num"));
  const Json& directions = mapping.at("borrow_direction");
  auto& first_digit = derivation.directions.first_digit;
  // Index 0 is the digit 1. A list shorter than nine leaves the remaining digits at their
  // defaults, and entries after the ninth are ignored.
  for (std::size_t digit = 0; digit < first_digit.size() && digit < directions.size(); ++digit) {
    first_digit[digit] = directions[digit].get<std::string>();
  }
  derivation.directions.preset = read_direction_preset(mapping.value("direction_preset", Json()));
  derivation.directions.overrides = read_direction_overrides(mapping.value("direction_overrides", Json()));
  derivation.use_directions = mapping.at("checkbox").get<bool>();
  return applied;
}

Json column_objects(const AppliedMapping& applied, const std::vector<DerivedColumn>& derived) {
  Json columns = Json::array();
  for (std::size_t index = 0; index < applied.titles.size(); ++index) {
    // The data key of a mapped column is its zero-based position in the grid; derived columns
    // bring their own key.
    columns.push_back(column_object(index, applied.titles[index], applied.labels[index]));
  }
  for (const auto& column : derived) {
    columns.push_back(column_object(column.header.data_key, column.header.title, column.header.label));
  }
  return columns;
}

bool has_repeated_codes(const AppliedMapping& applied, const common::GridRows& grid) {
  std::optional<std::size_t> code_column;
  for (std::size_t index = 0; index < applied.titles.size() && !code_column; ++index) {
    if (applied.titles[index] == kCode) code_column = index;
  }
  if (!code_column) return false;

  const auto& parameters = applied.derivation;
  // The keywords matter only when they are meant for the code column; with another column_name
  // every row is looked at.
  const bool skip_keywords = applied.clearing.at("column_name") == kCode &&
                             !applied.clearing.at("keywords").get<std::string>().empty();
  const auto keywords = split_keywords(applied.clearing.at("keywords").get<std::string>());

  std::vector<std::string> codes;  // type tag + value, so 1001 and "1001" differ
  std::vector<bool> looked_at;
  common::visit_column(grid, *code_column, [&](std::size_t, const common::GridCell& cell) {
    // All such cells share this one key, so two kept rows without a code count as a repeat.
    std::string key = "n";  // a missing or null cell
    bool look = true;
    if (cell.kind == common::GridCell::Kind::Text) {
      key = "s" + std::string(cell.text);
      if (skip_keywords) {
        for (const auto& keyword : keywords) look = look && cell.text.find(keyword) == std::string_view::npos;
      }
    } else if (cell.is_number()) {
      // Integers and floating-point numbers both go through double, so 1001 and 1001.0 get the
      // same key.
      key = "v" + common::double_text(cell.as_double());
    } else if (cell.kind == common::GridCell::Kind::Boolean) {
      key = cell.boolean ? "t" : "f";
    }
    codes.push_back(std::move(key));
    looked_at.push_back(look);
  });
  const auto row_count = static_cast<std::int64_t>(codes.size());

  // The kept rows are first up to but not including end: 10 rows with 2 cut before and 1 after
  // leave rows 2 to 8. The arithmetic is signed, so cutting more rows than there are gives an
  // empty range.
  const auto first = std::max<std::int64_t>(parameters.before_num, 0);
  const auto end = row_count - parameters.after_num;
  // The set holds views into `codes`, so it is filled only after the last push_back; a growing
  // vector would move the strings away from under them.
  std::multiset<std::string_view> kept_codes;
  for (auto row = first; row < end; ++row) kept_codes.insert(codes[row]);
  for (auto row = first; row < end; ++row) {
    if (looked_at[row] && kept_codes.count(codes[row]) > 1) return true;
  }
  return false;
}

BlankVoucherFields blank_voucher_fields(const AppliedMapping& applied, const common::GridRows& grid) {
  const auto find = [&](std::string_view title) -> std::optional<std::size_t> {
    for (std::size_t index = 0; index < applied.titles.size(); ++index) {
      if (applied.titles[index] == title) return index;
    }
    return std::nullopt;
  };
  BlankVoucherFields found;
  const auto code = find(kCode);
  if (!code) return found;
  // Only fields the sheet has are watched; a field without a column is no blank.
  std::vector<std::size_t> watched;
  for (const std::string_view field : {"记账时间", "会计月", "凭证编号"}) {
    if (const auto column = find(field)) watched.push_back(*column);
  }
  if (watched.empty()) return found;
  const auto blank = [](const common::GridCell& cell) {
    return cell.kind == common::GridCell::Kind::Empty ||
           (cell.kind == common::GridCell::Kind::Text && common::trim_white_space(cell.text).empty());
  };
  // True for rows with an account code. Rows without one, such as spacer lines, are not journal
  // lines and may lack the voucher fields.
  std::vector<bool> entry;
  common::visit_column(grid, *code, [&](std::size_t, const common::GridCell& cell) { entry.push_back(!blank(cell)); });
  const auto first = static_cast<std::size_t>(std::max<std::int64_t>(applied.derivation.before_num, 0));
  const auto after = static_cast<std::size_t>(std::max<std::int64_t>(applied.derivation.after_num, 0));
  // Unsigned subtraction would wrap around, so cutting more rows than the grid has gives 0 and no
  // row is checked.
  const std::size_t end = entry.size() > after ? entry.size() - after : 0;
  // One flag per row, so a line lacking both its date and its voucher number is counted once in
  // `rows`, though both columns are listed.
  std::vector<bool> lacking(entry.size(), false);
  for (const auto column : watched) {
    bool has_blank = false;
    common::visit_column(grid, column, [&](std::size_t row, const common::GridCell& cell) {
      if (row >= first && row < end && entry[row] && blank(cell)) {
        lacking[row] = true;
        has_blank = true;
      }
    });
    if (has_blank) found.columns.push_back(column);
  }
  found.rows = static_cast<std::size_t>(std::count(lacking.begin(), lacking.end(), true));
  return found;
}

}  // namespace tabrivo::mapping
