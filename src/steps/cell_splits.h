// How one cell is split by the steps that cut a text in two: account code
// and name, voucher word and number, and an accounting period.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "steps/sheet_cells.h"

namespace tabrivo::steps {

struct TextPair {
  std::string first;
  std::string second;
};

// "1002 银行存款", "100201银行存款-工商银行", "1002.01-现金": the leading code
// (digits, with . or - between digits) and the rest without the white space
// and the one separator that part them. Item codes with letters count when
// bracketed ("[C001]无锡恒通") or ended by a space or separator ("C001 无锡恒通").
// No code found: the whole text is the name.
TextPair split_code_name(std::string_view text);

// "记 - 1", "转-0063", "记-12": the word before the first digit (without
// separators and white space) and the number as written from that digit;
// "04-0003": a numeric category code, a separator and the number.
TextPair split_voucher(std::string_view text);

struct PeriodValue {
  std::int64_t year = 0;
  int month = 0;
};

enum class PeriodProblem { Unreadable, Ambiguous, NoYear };

// "2019.1", "2019年1期", "2019-01", "201901", "1期" (with `fallback_year`),
// or the numbers 2019.12, 2019.5, 201901, 3. The number 2019.1 is January
// or October (the sheet stored 2019.10 as a number): `date`, the row's
// posting date text, decides; without one it is ambiguous.
struct PeriodReading {
  std::optional<PeriodValue> value;
  PeriodProblem problem = PeriodProblem::Unreadable;
};
PeriodReading read_period(const Cell& cell, std::string_view date,
                          std::optional<std::int64_t> fallback_year);

}  // namespace tabrivo::steps
