// Whether a worksheet part holds a value, read only as far as its first one:
// the folder scan lists a workbook's sheets by this, so it must stay cheap
// on large workbooks.
#pragma once

#include <string>

#include "zip/zip_archive.h"

namespace tabrivo::intake::xlsx {

// True when a <c> inside <sheetData> has a <v> or an inline <is><t> with
// text other than white space. The <dimension> element is not consulted:
// writers omit it or leave it at A1 on full sheets, or claim a range where
// there are no cells. Parsing stops at the first value, so a sheet with data
// costs a few kilobytes of inflation; a sheet without one is read to its
// </sheetData>. A shared string counts even when it is empty (the shared
// strings are not read for this). Throws zip::ZipError or XmlError when the
// part is corrupt or missing.
bool sheet_part_holds_data(const zip::ZipArchive& archive, const std::string& part);

}  // namespace tabrivo::intake::xlsx
