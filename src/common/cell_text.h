// The text of a grid cell value: how numbers, booleans and nulls that the
// pages send back in a grid become the texts the cleanings work on.
#pragma once

#include <cstdint>
#include <string>

#include "common/json.h"

namespace tabrivo::common {

// Decimal digits with a leading '-' when negative: 1001, -5.
std::string integer_text(std::int64_t value);

// The shortest decimal text that reads back to the same double. Magnitudes
// from 1e-5 up to below 1e16 (and zero) are written plainly with at least one
// digit after the point (1234.56, 2.0); others in exponent form (1e21, 1e-7,
// 1.5e-9).
std::string double_text(double value);

// The text of one JSON cell value: a string unchanged; an integer written as
// an integer (and within the 64-bit range) as integer_text; any other number
// as double_text; "true"/"false"; null, an array or an object the empty text.
std::string cell_text(const Json& cell);

}  // namespace tabrivo::common
