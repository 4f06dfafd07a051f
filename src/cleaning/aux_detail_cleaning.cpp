#include "cleaning/aux_detail_cleaning.h"

#include <array>

#include "cleaning/column_checks.h"
#include "cleaning/comparison_key.h"
#include "common/domain_texts.h"

namespace tabrivo::cleaning {

table::Table clean_aux_detail(table::Table mapped) {
  const auto kept = to_names({"记账时间", "会计年", "会计月", "凭证种类", "凭证编号", "业务说明",
                              "科目编号", "核算项目类型编号", "核算项目类型名称", "核算项目ID",
                              "核算项目名称", "借方发生额", "贷方发生额"});
  require_columns(mapped, kept, domain::kSheetAuxDetail);

  // The voucher type is no sort key here, unlike the journal.
  const std::array<table::SortKey, 2> by_voucher = {table::SortKey{"会计月"},
                                                    table::SortKey{"凭证编号"}};
  table::Table detail = sort_rows(select_columns(std::move(mapped), kept), by_voucher);
  detail.add_column(number_voucher_lines(detail).comparisons);
  return detail;
}

}  // namespace tabrivo::cleaning
