/*
 * Narrows the mapped table to the listed columns, orders the lines, appends 比较 and then closes the
 * account. The sort must come before the numbering, because repeats are counted within a stretch
 * of adjacent rows sharing a voucher number.
 */
#include "cleaning/aux_detail_cleaning.h"

#include <array>

#include "cleaning/column_checks.h"
#include "cleaning/comparison_key.h"
#include "cleaning/row_accounting.h"
#include "common/domain_texts.h"

namespace tabrivo::cleaning {

table::Table clean_aux_detail(table::Table mapped, common::RowAccount* account) {
  const auto kept = to_names({"记账时间", "会计年", "会计月", "凭证种类", "凭证编号", "业务说明",
                              "科目编号", "核算项目类型编号", "核算项目类型名称", "核算项目ID",
                              "核算项目名称", "借方发生额", "贷方发生额"});
  require_columns(mapped, kept, domain::kSheetAuxDetail);

  // The voucher type is no sort key here, unlike the journal.
  const std::array<table::SortKey, 2> by_voucher = {table::SortKey{"会计月"},
                                                    table::SortKey{"凭证编号"}};
  const auto selected = with_source_row(kept, mapped);
  table::Table detail = sort_rows(select_columns(std::move(mapped), selected), by_voucher);
  // Only the comparisons are taken; the line numbers computed alongside them are dropped.
  detail.add_column(number_voucher_lines(detail).comparisons);
  finish_account(detail, account);
  return detail;
}

}  // namespace tabrivo::cleaning
