// The cleaning of a journal (序时账): nine fields in a fixed order, lines
// ordered voucher by voucher, numbered within each voucher (编号) and given
// the comparison key (比较) that auxiliary detail lines are paired by.
#pragma once

#include "common/row_account.h"
#include "table/table.h"

namespace tabrivo::cleaning {

// Takes the mapped table; returns the eleven columns 记账时间, 会计年, 会计月,
// 凭证种类, 凭证编号, 业务说明, 科目编号, 借方发生额, 贷方发生额, 编号, 比较.
// Throws DisplayError naming a needed column the mapping lacks. With an
// account, the rows and totals written are recorded there.
table::Table clean_journal(table::Table mapped, common::RowAccount* account = nullptr);

}  // namespace tabrivo::cleaning
