// The amount rule: the one way an amount text becomes a number, used for
// every amount column of every sheet type.
#pragma once

#include <string_view>

namespace tabrivo::common {

// Keeps the numeric characters (categories Nd, Nl, No), hyphen-minus and full
// stop, reads what is left as an optional '-' then ASCII digits with at most
// one '.', and rounds to two decimals with halves away from zero. Nothing
// left, or a text that does not read (1-2, 1.2.3, full-width digits), gives 0.
// Never fails: thousands separators, currency signs and brackets just vanish.
double convert_amount(std::string_view text) noexcept;

// Multiplies by 100, rounds half away from zero, divides by 100.
double round_to_cents(double value) noexcept;

}  // namespace tabrivo::common
