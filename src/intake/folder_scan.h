// The folder scan of get_file_info: the workbooks directly inside a folder,
// each with the name of its first sheet.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "common/json.h"

namespace tabrivo::intake {

struct ExcelData {
  std::string file_path;
  std::string sheet_name;
  std::string sheet_type;  // always empty from the scan
};

struct ScanResult {
  bool ok = true;  // false when a kept file could not be opened as a workbook
  std::vector<ExcelData> files;
};

// Lists the folder in directory order, keeps regular files whose extension
// is exactly "xlsx" or "xls" (hidden owner files included), opens each and
// takes its first sheet name; a workbook without sheets is left out. A
// folder that cannot be listed gives an empty list. Any kept file that does
// not open makes the whole result fail with an empty list.
ScanResult scan_folder(std::string_view folder_path);

// The CommandReply of get_file_info: [200, [ExcelData...], ""] or
// [201, [], "该文件夹下有excel文件处于打开状态,请关闭后重试."].
Json scan_reply(const ScanResult& result);

}  // namespace tabrivo::intake
