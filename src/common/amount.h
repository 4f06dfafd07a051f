// The amount rule: the one way an amount text becomes a number, used for
// every amount column of every sheet type.
#pragma once

#include <string_view>

namespace tabrivo::common {

// Keeps the numeric characters (categories Nd, Nl, No), the minus signs and
// the full stop, reads what is left as an optional '-' then digits with at
// most one '.', and rounds to two decimals with halves away from zero.
// Nothing left, or a text that does not read (1-2, 1.2.3, a lone '-',
// letter numbers such as Ⅻ), gives 0. Never fails: thousands separators,
// currency signs and letters just vanish.
//
// Accounting exports write amounts in forms a plain ASCII reading would
// corrupt, so three readings are wider than "ASCII digits and '-'":
//   - an amount enclosed in brackets, "(1,200.00)" or "（1,200.00）", is
//     negative, and so is one with its sign after it, "1,200.00-";
//   - the minus sign U+2212 and the full-width hyphen-minus U+FF0D count as
//     '-';
//   - a decimal digit of any script (full-width １２３) counts as its value,
//     and the full-width full stop U+FF0E as the full stop.
double convert_amount(std::string_view text) noexcept;

// Multiplies by 100, rounds half away from zero, divides by 100.
double round_to_cents(double value) noexcept;

}  // namespace tabrivo::common
