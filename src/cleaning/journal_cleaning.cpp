/*
 * Narrows the mapped table to the journal fields, sorts it by voucher, adds the numbering columns
 * and closes the row account. The numbering is given the sorted table, so it has to follow the
 * sort.
 */
#include "cleaning/journal_cleaning.h"

#include <array>

#include "cleaning/column_checks.h"
#include "cleaning/comparison_key.h"
#include "cleaning/row_accounting.h"
#include "common/domain_texts.h"

namespace tabrivo::cleaning {

table::Table clean_journal(table::Table mapped, common::RowAccount* account) {
  const auto kept = to_names({"记账时间", "会计年", "会计月", "凭证种类", "凭证编号", "业务说明",
                              "科目编号", "借方发生额", "贷方发生额"});
  require_columns(mapped, kept, domain::kSheetJournal);

  // Stable: the lines of one voucher keep their order in the sheet.
  const std::array<table::SortKey, 3> by_voucher = {
      table::SortKey{"会计月"}, table::SortKey{"凭证种类"}, table::SortKey{"凭证编号"}};
  // Built before the next line moves mapped away. The source row column, when present, goes
  // through the sort with its line, so finish_account can still read it before dropping it.
  const auto selected = with_source_row(kept, mapped);
  table::Table journal = sort_rows(select_columns(std::move(mapped), selected), by_voucher);

  auto [line_numbers, comparisons] = number_voucher_lines(journal);
  journal.add_column(std::move(line_numbers));
  journal.add_column(std::move(comparisons));
  finish_account(journal, account);
  return journal;
}

}  // namespace tabrivo::cleaning
