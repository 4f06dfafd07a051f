// The body of every fuzz target: open the bytes as a workbook of one format,
// check which sheets hold data, read every sheet and write its grid. Any
// failure must be one of the readers' own errors; crashes, hangs and
// sanitizer reports are the faults.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "intake/sheet_grid.h"
#include "intake/workbook.h"

namespace tabrivo::fuzz {

inline void read_whole_workbook(const std::uint8_t* data, std::size_t size, intake::WorkbookFormat format) {
  std::unique_ptr<intake::Workbook> workbook;
  try {
    workbook = intake::open_workbook_as(std::vector<std::uint8_t>(data, data + size), format);
  } catch (const intake::ReadFailure&) {
    return;
  }
  // The scan's cheap check of each sheet, then the full read.
  for (std::size_t index = 0; index < workbook->sheet_names().size(); ++index) {
    try {
      workbook->holds_data(index);
    } catch (const intake::ReadFailure&) {
    }
  }
  for (const auto& name : workbook->sheet_names()) {
    try {
      const auto cells = workbook->read_sheet(name);
      if (cells) intake::write_sheet_grid_json(*cells, workbook->date1904());
    } catch (const intake::ReadFailure&) {
    }
  }
}

}  // namespace tabrivo::fuzz
