/*
 * Builds the input the checks share by pairing each table with the row account of its sheet.
 * Tables and accounts are held by pointer, so the tables must outlive the result, and a change
 * made through a source shows in the shared account list.
 */
#include "checks/check_input.h"

#include "common/domain_texts.h"

namespace tabrivo::checks {
namespace {

common::RowAccount* find_account(std::vector<common::RowAccount>& accounts, std::string_view type,
                                 const store::SourceSheet& source) {
  for (auto& account : accounts) {
    if (account.sheet_type != type) continue;
    // The balance is matched by type alone, as make_check_input passes no origin for it.
    if (type == domain::kSheetBalance) return &account;
    // A table stored under its path alone (a caller that named no sheet)
    // takes the account of that path.
    if (account.file == source.path && (source.sheet.empty() || account.sheet == source.sheet)) return &account;
  }
  return nullptr;
}

SourceTable source_of(const table::Table& table, common::RowAccount* account, std::string_view type,
                      const store::SourceSheet& origin) {
  SourceTable source;
  source.table = &table;
  source.account = account;
  // The account's names win over the origin's. A sheet with neither is shown under its type name.
  source.file = account != nullptr && !account->file.empty() ? account->file : origin.path;
  source.sheet = account != nullptr && !account->sheet.empty() ? account->sheet
                 : !origin.sheet.empty()                      ? origin.sheet
                                                              : std::string(type);
  return source;
}

}  // namespace

std::uint32_t SourceTable::sheet_row(std::size_t row) const noexcept {
  // 0 is also what an example uses for no single row, so an unknown position is never shown as a
  // real one.
  if (account == nullptr || row >= account->source_rows.size()) return 0;
  return account->source_rows[row];
}

CheckInput make_check_input(std::string balance_style, const std::optional<table::Table>& balance,
                            const store::TableMap& journals, const store::TableMap& aux_balances,
                            const store::TableMap& aux_details,
                            std::vector<common::RowAccount> accounts) {
  CheckInput input;
  input.balance_style = std::move(balance_style);
  // The accounts must be in place before the lookups below, which keep pointers to the elements.
  // Adding to the vector later could leave those pointers dangling.
  input.accounts = std::move(accounts);
  if (balance) {
    input.balance = source_of(*balance, find_account(input.accounts, domain::kSheetBalance, {}),
                              domain::kSheetBalance, {});
  }
  const auto add = [&](const store::TableMap& map, std::string_view type, std::vector<SourceTable>& into) {
    for (const auto& [origin, table] : map) {
      into.push_back(source_of(table, find_account(input.accounts, type, origin), type, origin));
    }
  };
  add(journals, domain::kSheetJournal, input.journals);
  add(aux_balances, domain::kSheetAuxBalance, input.aux_balances);
  add(aux_details, domain::kSheetAuxDetail, input.aux_details);
  return input;
}

}  // namespace tabrivo::checks
