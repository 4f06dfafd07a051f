// One field per column, from its header and its cells: every column's
// candidate fields are scored, then fields are handed out best score first
// so that no field (other than 不适用) goes to two columns.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "mapping/mapping_page.h"
#include "recognition/header_rows.h"
#include "steps/sheet_cells.h"

namespace tabrivo::recognition {

// Below it a column's choice is marked unsure, and so is one whose
// runner-up (another field, or another column for the field) comes within
// kCloseRunnerUp of it.
inline constexpr double kUnsureBelow = 0.6;
inline constexpr double kCloseRunnerUp = 0.1;

struct ColumnChoice {
  std::string field;  // 不适用 when none
  std::string label;
  double confidence = 0;
  bool unsure = false;
  std::string why;
};

// `rows` are the sheet's first rows, the data starting below the header.
std::vector<ColumnChoice> choose_fields(mapping::MappingPage page, std::string_view style, const HeaderBlock& header,
                                        const std::vector<steps::Row>& rows);

}  // namespace tabrivo::recognition
