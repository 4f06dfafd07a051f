// The Office Open XML reader: a Workbook over the bytes of an .xlsx file.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "intake/workbook.h"

namespace tabrivo::intake::xlsx {

// Throws WorkbookOpenError when the bytes are not a readable workbook.
std::unique_ptr<Workbook> open_xlsx(std::vector<std::uint8_t> bytes);

}  // namespace tabrivo::intake::xlsx
