// The folder scan of get_file_info: the workbooks directly inside a folder,
// one record per sheet holding data (or the first sheet when none does), or
// one record with the reason a workbook cannot be opened.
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
  // Empty when the file opened; otherwise the Chinese text naming the file
  // and the cause, and sheet_name is empty.
  std::string reason;
  // The type the sheet most likely is (recognition::suggest_sheet_types),
  // "" when unsure; the page pre-selects it.
  std::string suggested_type;
};

struct ScanResult {
  // Empty when the scan succeeded; otherwise the text naming the workbook
  // that another program holds open, and `files` is empty.
  std::string failure;
  std::vector<ExcelData> files;
};

// True for the owner files spreadsheet programs keep beside an open
// workbook ("~$name.xlsx", ".~lock.name.xlsx#"); never listed.
bool is_owner_file(std::string_view file_name) noexcept;

// Lists the folder in directory order and keeps regular files whose
// extension is xlsx, xls or csv in any letter case, owner files excepted.
// Each is opened by its content and listed once per sheet that holds data
// (list_data_sheets), in the workbook's sheet order, or once with the
// reason it cannot be opened; a workbook without sheets is left out. An owner file of a listed workbook fails the scan with a text naming
// that workbook. A folder that cannot be listed gives an empty list.
ScanResult scan_folder(std::string_view folder_path);

// The CommandReply of get_file_info: [200, [ExcelData...], ""] or
// [201, [], the failure text]. `reason` is a member only when not empty;
// `suggested_type` always is.
Json scan_reply(const ScanResult& result);

}  // namespace tabrivo::intake
