/*
 * Feeds raw fuzzer bytes to the whole-workbook HTML reader, then reads the same bytes with two
 * table parsers and compares their grids as JSON text. A difference aborts the process, which the
 * fuzzer records as a finding.
 */
#include <cstdlib>
#include <string_view>

#include "common/text.h"
#include "fuzz_workbook.h"
#include "intake/text/html_workbook.h"

namespace {

// Where the plain-table scanner reads a page, it must give the parser's cells.
void compare_plain_scanner_with_parser(std::string_view page) {
  if (!tabrivo::common::is_valid_utf8(page)) return;
  try {
    const auto plain = tabrivo::intake::text::scan_plain_html_tables(page);
    // No grid means the scanner declined the page, so there is nothing to compare.
    if (!plain) return;
    const auto parsed = tabrivo::intake::text::parse_html_tables_with_libxml(page);
    if (tabrivo::intake::write_sheet_grid_json(*plain, false) != tabrivo::intake::write_sheet_grid_json(parsed, false)) {
      std::abort();
    }
  } catch (const tabrivo::intake::ReadFailure&) {
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  tabrivo::fuzz::read_whole_workbook(data, size, tabrivo::intake::WorkbookFormat::Html);
  compare_plain_scanner_with_parser(std::string_view(reinterpret_cast<const char*>(data), size));
  return 0;
}
