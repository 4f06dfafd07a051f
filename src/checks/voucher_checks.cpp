/*
 * Checks that debit equals credit within each voucher of the journals. It relies on the lines of a
 * voucher standing next to each other: each run of equal month, type and number is summed in a
 * single pass and compared, so unsorted lines would break one voucher into several.
 */
#include <fmt/format.h>

#include "checks/check_families.h"
#include "checks/check_support.h"
#include "checks/checks_texts.h"

namespace tabrivo::checks {

Check check_voucher_balance(const CheckInput& input) {
  Check check{"voucher_balance", Status::Pass, std::string(texts::kVoucherTitle), {}, {}, 0};
  std::size_t vouchers = 0;
  for (const auto& source : input.journals) {
    const table::Table& lines = *source.table;
    const ColumnReader month(lines, "会计月");
    const ColumnReader kind(lines, "凭证种类");
    const ColumnReader number(lines, "凭证编号");
    const ColumnReader codes(lines, "科目编号");
    const ColumnReader debits(lines, "借方发生额");
    const ColumnReader credits(lines, "贷方发生额");
    // The cleaning sorted the lines by month, type and number, so each
    // voucher is one run of rows; a voucher split over two journal files is
    // checked as two.
    std::size_t first = 0;
    while (first < lines.row_count()) {
      // The run starts with one row already in it, so the outer loop moves on even when the next
      // row differs.
      std::size_t end = first + 1;
      while (end < lines.row_count() && month.text(end) == month.text(first) &&
             kind.text(end) == kind.text(first) && number.text(end) == number.text(first)) {
        ++end;
      }
      double debit = 0;
      double credit = 0;
      for (std::size_t row = first; row < end; ++row) {
        debit += debits.amount(row);
        credit += credits.amount(row);
      }
      ++vouchers;
      if (!same_amount(debit, credit)) {
        // One case per voucher, placed at its first row and showing that row's account code. The
        // last amount is debit minus credit: 100 against 80 gives 20, and a negative figure means
        // the credit side is larger.
        check.add_case(example_at(
            source, first, codes.text(first),
            fmt::format(fmt::runtime(texts::kVoucherExample), month.text(first), kind.text(first),
                        number.text(first), amount_text(debit), amount_text(credit),
                        amount_text(debit - credit))));
      }
      // The end is exclusive and so is the next voucher's first row.
      first = end;
    }
  }
  if (check.cases > 0) {
    check.status = Status::Fail;
    check.finding = fmt::format(fmt::runtime(texts::kVoucherFail), check.cases, vouchers);
  } else if (vouchers == 0) {
    check.not_checked(texts::kVoucherNone);
  } else {
    check.finding = fmt::format(fmt::runtime(texts::kVoucherPass), vouchers);
  }
  return check;
}

}  // namespace tabrivo::checks
