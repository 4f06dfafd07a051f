// The mapping pages' side of the layout memory (templates/layout_memory.h):
// a confirmed mapping is remembered under its sheet's layout, and a newly
// opened sheet of a remembered layout is offered its mapping.
#pragma once

#include <string>

#include "common/json.h"
#include "sheets/cached_sheet.h"

namespace tabrivo::app {

// Remembers the mapping a confirmation of `sheet` (read completely) just
// cleaned with. A failure is logged, never reported: the confirmation
// stands either way.
void remember_confirmed_layout(const sheets::CachedSheet& sheet, const std::string& sheet_type,
                               const Json& mapping) noexcept;

// The remembered mapping for the rows of `sheet` read so far (the template
// members, without "year"), or null.
Json remembered_mapping_for(const sheets::CachedSheet& sheet, const std::string& sheet_type,
                            const std::string& balance_style);

}  // namespace tabrivo::app
