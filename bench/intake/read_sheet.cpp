// Our complete read of one sheet to SheetGrid JSON text, as read_excel_file
// does it; prints the grid's size so the work cannot be optimised away.
//   bench_read_sheet FILE SHEET
#include <cstdio>
#include <exception>

#include "intake/sheet_reader.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: bench_read_sheet FILE SHEET\n");
    return 2;
  }
  try {
    const std::string grid = tabrivo::intake::read_sheet_grid_json(argv[1], argv[2]);
    std::printf("grid JSON: %zu bytes\n", grid.size());
  } catch (const std::exception& error) {
    std::fprintf(stderr, "bench_read_sheet: %s\n", error.what());
    return 1;
  }
  return 0;
}
