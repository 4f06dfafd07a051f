// What the checks read: the cleaned tables the generation run holds, each
// with the name of its source and the sheet row of every table row, and the
// row accounts of the cleanings.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "common/row_account.h"
#include "store/conversion_store.h"
#include "table/table.h"

namespace tabrivo::checks {

// One cleaned table and where its rows came from.
struct SourceTable {
  const table::Table* table = nullptr;
  common::RowAccount* account = nullptr;  // null when the cleaning kept none
  std::string file;
  std::string sheet;  // the sheet name, else the sheet type

  // The sheet row of table row `row`, 0 when unknown.
  std::uint32_t sheet_row(std::size_t row) const noexcept;
};

struct CheckInput {
  CheckInput() = default;
  CheckInput(CheckInput&&) = default;
  CheckInput& operator=(CheckInput&&) = default;
  // The SourceTables point into `accounts`; a copy would point into the original.
  CheckInput(const CheckInput&) = delete;
  CheckInput& operator=(const CheckInput&) = delete;

  std::string balance_style;
  std::optional<SourceTable> balance;
  std::vector<SourceTable> journals;
  std::vector<SourceTable> aux_balances;
  std::vector<SourceTable> aux_details;
  // Owned here; the SourceTables point into it. Checks may add to an
  // account what they find removed (auxiliary detail lines without a match).
  std::vector<common::RowAccount> accounts;
};

// Pairs each stored table with its account (by sheet type and path). The
// tables must outlive the input.
CheckInput make_check_input(std::string balance_style, const std::optional<table::Table>& balance,
                            const store::TableMap& journals, const store::TableMap& aux_balances,
                            const store::TableMap& aux_details,
                            std::vector<common::RowAccount> accounts);

}  // namespace tabrivo::checks
