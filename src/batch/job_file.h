// The batch job file of `tabrivo convert`: the balance style, the source
// workbooks with their sheet types and mappings, and the output path.
//
//   {"balanceStyle": "余额分借贷两列",
//    "folder": "../exports/two-columns",        optional; file paths below are
//                                                taken from it
//    "output": "../output/前端数据.xlsx",
//    "files": [{"path": "科目余额表.xlsx", "sheetType": "科目余额表",
//               "sheet": "甲公司",                 optional; default: the
//                                                  first sheet the folder scan
//                                                  lists for the file
//               "mapping": "saved" | "auto" | {mapping template members},
//               "keepBlankVoucherFields": true   optional; see below
//              }]}
//
// Relative paths are taken from the job file's folder. One file may be
// listed once per sheet (a workbook with a sheet per company or period). A mapping has the
// members of a saved mapping template (columns_name, year, account_num,
// account_name, before_num, after_num, column_name, keywords,
// borrow_direction, checkbox, and direction_preset and direction_overrides
// when a page saved them), so one can be copied from tabrivo_temp.json;
// only columns_name is required, the parameters default as on the pages.
// A mapping may add "steps" (steps/step_list.h). "auto" recognises the
// sheet's header as the mapping pages do (recognition/) and converts with
// the mapping found, steps included. A journal whose entry lines, once the
// mapping is applied, lack a date or a voucher number stops the run (they
// would be dropped or misgrouped silently) unless the entry says
// "keepBlankVoucherFields": true. Members a job file does not know are
// refused, at every level.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "mapping/mapping_page.h"
#include "common/json.h"

namespace tabrivo::batch {

struct JobSource {
  std::filesystem::path path;  // absolute
  std::string sheet_type;
  std::optional<std::string> sheet;  // nullopt: the first sheet the scan lists
  mapping::MappingPage page = mapping::MappingPage::Balance;
  std::optional<Json> mapping;  // nullopt: the template saved for the file, or recognition
  bool recognize = false;       // "auto": the mapping recognition finds
  bool keep_blank_voucher_fields = false;  // go on when lines lack date or voucher number
};

struct ConvertJob {
  std::filesystem::path job_path;  // absolute
  std::string balance_style;
  std::filesystem::path output;  // absolute
  std::vector<JobSource> sources;
};

// Reads and checks a job file. Throws DisplayError with a Chinese text that
// names the job file and the member that is wrong.
ConvertJob read_convert_job(const std::filesystem::path& job_path);

// Checks a mapping (from a job file or a saved template) and fills the
// parameters it leaves out with the pages' defaults. Throws DisplayError
// naming `where` and the member that is wrong.
Json complete_mapping(const Json& mapping, std::string_view job_name, std::string_view where);

}  // namespace tabrivo::batch
