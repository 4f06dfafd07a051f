/*
 * Passes each fuzzer input through whole-workbook reading as SpreadsheetML.
 */
#include "fuzz_workbook.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  tabrivo::fuzz::read_whole_workbook(data, size, tabrivo::intake::WorkbookFormat::SpreadsheetMl);
  return 0;
}
