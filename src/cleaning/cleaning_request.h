// One cleaning request as a command receives it, and the four cleanings from
// request to cleaned table. The commands run these on their worker threads
// and store the result; nothing here touches the store or sends events.
#pragma once

#include <simdjson.h>

#include <memory>
#include <string>

#include "common/grid_rows.h"
#include "common/row_account.h"
#include "table/table.h"

namespace tabrivo::cleaning {

// Views into the parsed arguments (and the rows, which may view a parsed
// grid or a cached sheet); the caller keeps what they view alive.
struct CleaningRequest {
  std::shared_ptr<const common::GridRows> data;  // the SheetGrid
  simdjson::dom::array columns;     // ColumnsObject list, read here
  simdjson::dom::object clearing;   // ClearingBalance, read here
  std::string select_type;          // the BalanceStyle
};

// Each reads the records, builds the mapped table and cleans it. Throws
// DisplayError with the text for the page when the request cannot be cleaned.
table::Table run_balance_cleaning(const CleaningRequest& request);
table::Table run_journal_cleaning(const CleaningRequest& request);
table::Table run_aux_balance_cleaning(const CleaningRequest& request);
table::Table run_aux_detail_cleaning(const CleaningRequest& request);

// The same, accounting for the rows in `account` (row_accounting.h); the
// caller names the file, sheet and sheet type in it beforehand.
table::Table run_balance_cleaning(const CleaningRequest& request, common::RowAccount& account);
table::Table run_journal_cleaning(const CleaningRequest& request, common::RowAccount& account);
table::Table run_aux_balance_cleaning(const CleaningRequest& request, common::RowAccount& account);
table::Table run_aux_detail_cleaning(const CleaningRequest& request, common::RowAccount& account);

}  // namespace tabrivo::cleaning
