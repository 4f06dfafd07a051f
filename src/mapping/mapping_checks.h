// The checks a mapping page runs on "确定" before anything is sent: every
// column has a field, every required field is mapped, no field but 不适用 is
// mapped twice, and every field is one the page offers.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "mapping/mapping_page.h"

namespace tabrivo::mapping {

struct MappingCheck {
  // What the page shows, in order; empty when the mapping passes. Only the
  // first failing check reports.
  std::vector<std::string> messages;
  // Columns the page marks red (positions).
  std::vector<std::size_t> red_columns;

  bool passed() const noexcept { return messages.empty(); }
};

// Whether a column may hold `field` on the page under `balance_style`.
bool is_offered_field(MappingPage page, std::string_view balance_style, std::string_view field);

MappingCheck check_mapping(MappingPage page, std::string_view balance_style,
                           const std::vector<std::string>& titles);

}  // namespace tabrivo::mapping
