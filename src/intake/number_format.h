// Whether a number format shows a number as a date or time, as an elapsed
// time, or as a plain number. Shared by the .xlsx styles and the .xls XF
// records, which both name formats by id and carry custom format codes.
#pragma once

#include <cstdint>
#include <string_view>

#include "intake/cell.h"

namespace tabrivo::intake {

// The kind of a built-in format id (0 to 163) that has no custom code:
// Date, Duration or Number.
CellKind classify_builtin_format(std::uint32_t format_id) noexcept;

// The kind of a custom format code. A code is a date when, outside quoted
// text, escapes and [...] blocks, it uses a date or time letter (y m d h s);
// an elapsed-time block [h], [mm] or [ss] makes it a duration. "General" and
// plain number codes are numbers.
CellKind classify_format_code(std::string_view code) noexcept;

}  // namespace tabrivo::intake
