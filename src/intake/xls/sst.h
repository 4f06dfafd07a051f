// The shared string table of a BIFF8 workbook: the SST record and its
// CONTINUE records. A string's characters may be split over records, each
// continued part starting with its own flags byte; run and phonetic data
// may be split too and are skipped. Texts are trimmed of White_Space, since
// every use in a grid is a text cell.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "intake/xls/biff_records.h"

namespace tabrivo::intake::xls {

// Throws BiffError when the record is shorter than its strings claim.
std::vector<std::string> read_sst(const Record& record, std::string_view byte_charset = {});

}  // namespace tabrivo::intake::xls
