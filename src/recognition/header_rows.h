// Finding the header above the data: below titles such as the company and
// the period lines, one row or two (a group label such as 期初余额 merged
// over 借方 / 贷方), and the text each column is headed by.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "steps/sheet_cells.h"

namespace tabrivo::recognition {

struct ColumnHeader {
  std::string parent;  // the group label over it, or empty
  std::string child;   // its own label; empty when the header cell is empty
};

struct HeaderBlock {
  std::vector<std::size_t> rows;  // one or two grid rows, top first
  std::vector<ColumnHeader> columns;
};

// The header among `rows` (the sheet's first rows), for `width` columns;
// nullopt when no row reads as one (fewer than two known headers).
std::optional<HeaderBlock> find_header(const std::vector<steps::Row>& rows, std::size_t width);

}  // namespace tabrivo::recognition
