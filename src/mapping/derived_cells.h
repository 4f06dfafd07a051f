// The cells a mapping page appends to the grid on "确定" before it sends the
// cleaning: the direction from the account code (balance: preset and prefix
// overrides, account_directions.h), the
// accounting year and month or the posting date (journal and detail ledger),
// the item type code and name (auxiliary pages) and the default voucher type.
#pragma once

#include <simdjson.h>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/grid_rows.h"
#include "mapping/account_directions.h"
#include "mapping/mapping_page.h"

namespace tabrivo::mapping {

// What the derivations read from the page's parameters.
struct DerivationParameters {
  std::optional<std::int64_t> year = 2022;  // null in the form gives no year
  std::string account_num = "1000";
  std::string account_name = "客商辅助";
  std::int64_t before_num = 0;
  std::int64_t after_num = 0;
  // How an account code gets its direction, and whether the page's
  // "启用自定义科目借贷方向" is on.
  DirectionRules directions;
  bool use_directions = false;
};

struct AppendedColumn {
  std::string title;
  std::string_view label;
  // One more than the number of columns before it, as the pages number it;
  // the cleanings read appended columns by position, never by this key.
  std::uint64_t data_key = 0;
};

// One appended column: either the same text on every row, or one value per
// row (nullopt is a JSON null cell).
struct DerivedColumn {
  AppendedColumn header;
  std::optional<std::string> same_text;
  std::vector<std::optional<std::string>> values;
};

// The balance page's one refusal that needs no rows: no 借贷方向 column and
// the derived directions switched off. The page asks before it confirms, so
// the user can tick the box without leaving the page.
bool lacks_directions(MappingPage page, const std::vector<std::string>& titles,
                      const DerivationParameters& parameters);

// Columns to append, in order; empty when the grid is sent as it is.
// `titles` are the page's column fields in grid order. Throws DisplayError
// with the page's message when a rule refuses the grid.
std::vector<DerivedColumn> derive_cells(MappingPage page, const std::vector<std::string>& titles,
                                        const common::GridRows& rows, const DerivationParameters& parameters);

// The grid as JSON text with the derived columns appended to every row.
std::string grid_with_derived_columns(simdjson::dom::array grid,
                                      const std::vector<DerivedColumn>& columns);

// The text the pages make of a cell when they build a value from it:
// strings as they are, whole numbers without a fraction, true/false, and
// the empty text for null.
std::string page_cell_text(const common::GridCell& cell);

// Hands `use` the page texts of `columns` (nullopt: no such column, always
// the empty text) of every row in [first, end), in order, one row at a time.
void visit_row_texts(const common::GridRows& rows, std::size_t first, std::size_t end,
                     const std::vector<std::optional<std::size_t>>& columns,
                     const std::function<void(std::size_t row, const std::vector<std::string>& texts)>& use);

}  // namespace tabrivo::mapping
