// Checks and column choices shared by the four cleanings.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "table/table.h"

namespace tabrivo::cleaning {

// Throws DisplayError "<sheet type>缺少“<column>”列…" for the first name the
// table lacks.
void require_columns(const table::Table& table, std::initializer_list<std::string_view> names,
                     std::string_view sheet_type);
void require_columns(const table::Table& table, const std::vector<std::string>& names,
                     std::string_view sheet_type);

std::vector<std::string> to_names(std::initializer_list<std::string_view> names);

// The rows whose mask byte is set, or the table itself when every byte is.
table::Table keep_rows(table::Table table, const std::vector<std::uint8_t>& keep);

}  // namespace tabrivo::cleaning
