// The cleaning of an auxiliary detail ledger (辅助明细账): thirteen fields in
// a fixed order, lines ordered by month and voucher number, and the same
// comparison key (比较) as journal lines, through which the generation run
// finds each line's journal line number.
#pragma once

#include "common/row_account.h"
#include "table/table.h"

namespace tabrivo::cleaning {

// Takes the mapped table; returns the fourteen columns 记账时间, 会计年,
// 会计月, 凭证种类, 凭证编号, 业务说明, 科目编号, 核算项目类型编号,
// 核算项目类型名称, 核算项目ID, 核算项目名称, 借方发生额, 贷方发生额, 比较.
// Throws DisplayError naming a needed column the mapping lacks. With an
// account, the rows and totals kept are recorded there.
table::Table clean_aux_detail(table::Table mapped, common::RowAccount* account = nullptr);

}  // namespace tabrivo::cleaning
