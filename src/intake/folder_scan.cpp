#include "intake/folder_scan.h"

#include <fmt/format.h>

#include <filesystem>

#include "common/log.h"
#include "intake/intake_texts.h"
#include "intake/workbook.h"
#include "common/path_text.h"

namespace tabrivo::intake {
namespace {

constexpr int kSuccessCode = 200;
constexpr int kFailureCode = 201;

using common::utf8_of;

}  // namespace

ScanResult scan_folder(std::string_view folder_path) {
  namespace fs = std::filesystem;
  const fs::path folder = common::path_from_utf8(folder_path);
  ScanResult result;
  std::error_code error;
  fs::directory_iterator entries(folder, error);
  if (error) {
    common::log_info(fmt::format("folder {} cannot be listed: {}", folder_path, error.message()));
    return result;
  }
  for (const fs::directory_iterator end; entries != end; entries.increment(error)) {
    if (error) {
      // An unreadable listing record is skipped; one that keeps failing ends the listing.
      common::log_warning(fmt::format("folder {}: listing stopped: {}", folder_path, error.message()));
      break;
    }
    const fs::directory_entry& entry = *entries;
    std::error_code type_error;
    if (!entry.is_regular_file(type_error) || type_error) continue;
    const std::string name = utf8_of(entry.path().filename());
    const auto dot = name.rfind('.');
    if (dot == std::string::npos) continue;
    const std::string_view extension = std::string_view(name).substr(dot + 1);
    WorkbookFormat format{};
    if (extension == "xlsx") {
      format = WorkbookFormat::Xlsx;
    } else if (extension == "xls") {
      format = WorkbookFormat::Xls;
    } else {
      continue;
    }
    const fs::path full_path = folder / entry.path().filename();
    try {
      const auto workbook = open_workbook(full_path, format);
      if (workbook->sheet_names().empty()) continue;
      result.files.push_back({utf8_of(full_path), workbook->sheet_names().front(), ""});
    } catch (const WorkbookOpenError& open_error) {
      common::log_warning(fmt::format("folder scan: {} does not open: {}", utf8_of(full_path), open_error.what()));
      return {false, {}};
    }
  }
  return result;
}

Json scan_reply(const ScanResult& result) {
  Json files = Json::array();
  if (!result.ok) return Json::array({kFailureCode, files, std::string(texts::kWorkbookOpenInFolder)});
  for (const auto& file : result.files) {
    files.push_back(Json{{"file_path", file.file_path}, {"sheet_name", file.sheet_name}, {"sheet_type", file.sheet_type}});
  }
  return Json::array({kSuccessCode, std::move(files), ""});
}

}  // namespace tabrivo::intake
