// The recognition of a sheet for a mapping page: its header rows, a field
// per column with a confidence and a reason, and the parameters to propose.
// One implementation for the pages (recognize_sheet) and for batch jobs
// whose mapping is "auto".
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/json.h"
#include "mapping/chart_of_accounts.h"
#include "mapping/mapping_page.h"
#include "recognition/column_choice.h"
#include "recognition/row_proposals.h"
#include "steps/sheet_cells.h"

namespace tabrivo::recognition {

// Recognition looks at the sheet's first kHeadRows rows, at its first
// kMaxColumns columns (the rest are 不适用) and, for the rows to drop at the
// bottom, at its last kTailRows rows.
inline constexpr std::size_t kHeadRows = 200;
inline constexpr std::size_t kMaxColumns = 256;
inline constexpr std::size_t kTailRows = 1000;

struct Message {
  std::string kind;  // "info" or "error"
  std::string text;
};

// A step recognition proposes (steps/step_list.h gives its JSON), with how
// sure it is and why, in Chinese. `rows` is how many rows of the sheet a
// row filter drops (0 for other steps).
struct ProposedStep {
  Json step;
  double confidence = 0;
  bool unsure = false;
  std::string why;
  std::size_t rows = 0;
};

struct Recognition {
  std::vector<ColumnChoice> columns;  // one per sheet column
  std::vector<std::size_t> header_rows;
  std::optional<std::size_t> before_num;
  std::optional<std::size_t> after_num;
  std::string keywords;
  std::optional<std::string> column_name;
  std::optional<int> year;
  std::vector<ProposedStep> steps;  // in the order they apply
  // The balance style the sheet reads as, when it is not the one asked for,
  // and the required fields it cannot give even in that style.
  std::optional<std::string> balance_style;
  std::vector<std::string> missing;
  // A header and no data rows: a sheet to name and skip, not a failure.
  bool header_only = false;
  // On a balance page whose sheet gives no account direction: the chart of
  // accounts the codes and names follow, which sets each account's side.
  std::optional<mapping::ChartGuess> chart;
  std::vector<Message> messages;
};

struct SheetSample {
  std::vector<steps::Row> head;  // the sheet's first rows (at most kHeadRows are looked at)
  std::size_t columns = 0;       // the sheet's width
  // The sheet's last rows, once the whole sheet is read; nullopt while it
  // is still being read (no after_num then).
  std::optional<SheetTail> tail;
};

Recognition recognize(mapping::MappingPage page, std::string_view balance_style, const SheetSample& sheet);

}  // namespace tabrivo::recognition
