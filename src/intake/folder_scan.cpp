/*
 * Turns a folder into the records and reply of a scan. The listing is first sorted into workbook
 * names, owner files and names that are not UTF-8; owner files are then matched against the
 * workbooks, and one match ends the scan before any workbook is opened. Otherwise each workbook is
 * asked for its sheets, a failure becoming a record with a reason, and scan_reply shapes the
 * result as JSON.
 */
#include "intake/folder_scan.h"

#include <fmt/format.h>

#include <algorithm>
#include <filesystem>
#include <optional>

#include "common/file_name_text.h"
#include "common/log.h"
#include "common/path_text.h"
#include "common/text.h"
#include "intake/intake_texts.h"
#include "intake/workbook.h"

namespace tabrivo::intake {
namespace {

// First element of the reply array; 201 means failure here, unlike in HTTP.
constexpr int kSuccessCode = 200;
constexpr int kFailureCode = 201;
constexpr std::string_view kExcelOwnerPrefix = "~$";
constexpr std::string_view kLockPrefix = ".~lock.";

using common::utf8_of;

bool has_listed_extension(std::string_view name) {
  // The last dot counts, so "a.b.XLSX" gives "xlsx"; only ASCII letters are lowered, independent
  // of the locale.
  const auto dot = name.rfind('.');
  if (dot == std::string_view::npos) return false;
  std::string extension(name.substr(dot + 1));
  for (char& c : extension) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return extension == "xlsx" || extension == "xls" || extension == "csv";
}

// The workbook an owner file stands for: LibreOffice keeps the whole name,
// Excel the whole name or, for long names, the name without its first two
// characters.
std::optional<std::string> owned_workbook(std::string_view owner, const std::vector<std::string>& names) {
  if (owner.starts_with(kLockPrefix) && owner.ends_with('#')) {
    // The prefix ends in a dot, so the closing '#' lies beyond it and the length cannot wrap:
    // ".~lock.a.xlsx#" has 14 bytes, less 7 and 1 leaves the 6 of "a.xlsx".
    const std::string name(owner.substr(kLockPrefix.size(), owner.size() - kLockPrefix.size() - 1));
    if (std::find(names.begin(), names.end(), name) != names.end()) return name;
    return std::nullopt;
  }
  // Needs a name is_owner_file accepted: whatever is not a lock name then starts with "~$".
  const std::string_view rest = owner.substr(kExcelOwnerPrefix.size());
  // Whole names are tried over the full list first, so "~$port.xlsx" stands for port.xlsx even
  // when report.xlsx is listed before it.
  for (const auto& name : names) {
    if (name == rest) return name;
  }
  // With no whole match, "~$port.xlsx" stands for report.xlsx: 11 bytes against 9, with the same
  // ending.
  for (const auto& name : names) {
    if (name.size() > rest.size() && std::string_view(name).ends_with(rest) &&
        name.size() - rest.size() == 2) {
      return name;
    }
  }
  // An owner file whose workbook is not in the list, such as one left behind, does not stop the
  // scan.
  return std::nullopt;
}

}  // namespace

bool is_owner_file(std::string_view file_name) noexcept {
  return file_name.starts_with(kExcelOwnerPrefix) || (file_name.starts_with(kLockPrefix) && file_name.ends_with('#'));
}

ScanResult scan_folder(std::string_view folder_path) {
  namespace fs = std::filesystem;
  const fs::path folder = common::path_from_utf8(folder_path);
  ScanResult result;
  std::error_code error;
  fs::directory_iterator entries(folder, error);
  // The result keeps an empty failure text, so scan_reply reports success with no files.
  if (error) {
    common::log_info(fmt::format("folder {} cannot be listed: {}", folder_path, error.message()));
    return result;
  }
  std::vector<std::string> names;
  std::vector<std::string> owners;
  std::vector<std::string> not_utf8;
  for (const fs::directory_iterator end; entries != end; entries.increment(error)) {
    if (error) {
      // An unreadable listing record is skipped; one that keeps failing ends the listing.
      common::log_warning(fmt::format("folder {}: listing stopped: {}", folder_path, error.message()));
      break;
    }
    const fs::directory_entry& entry = *entries;
    std::error_code type_error;
    // An entry whose type cannot be determined is skipped like a folder.
    if (!entry.is_regular_file(type_error) || type_error) continue;
    std::string name = utf8_of(entry.path().filename());
    if (!common::is_valid_utf8(name)) {
      // Listed with its reason under the name as it reads, never opened by a
      // path the pages could not send back.
      if (has_listed_extension(name)) not_utf8.push_back(std::move(name));
      continue;
    }
    // Tested before the extension, because "~$a.xlsx" also ends in a listed one and would be
    // opened as a workbook.
    if (is_owner_file(name)) {
      owners.push_back(std::move(name));
    } else if (has_listed_extension(name)) {
      names.push_back(std::move(name));
    }
  }

  // Waits for the complete listing, since directory order may put an owner file before its
  // workbook.
  for (const auto& owner : owners) {
    if (const auto workbook = owned_workbook(owner, names)) {
      common::log_info(fmt::format("folder scan: {} is open elsewhere ({} exists)", *workbook, owner));
      return {fmt::format(fmt::runtime(texts::kWorkbookOpenElsewhere), *workbook), {}};
    }
  }

  for (const auto& name : names) {
    const fs::path full_path = folder / common::path_from_utf8(name);
    try {
      // The sheets are all read before the loop adds its first record, so a file that fails to
      // open leaves just its reason.
      for (auto& sheet : list_data_sheets(full_path)) {
        result.files.push_back({utf8_of(full_path), std::move(sheet), "", "", ""});
      }
    } catch (const ReadFailure& failure) {
      common::log_warning(fmt::format("folder scan: {} does not open: {}", utf8_of(full_path), failure.what()));
      result.files.push_back({utf8_of(full_path), "", "", texts::scan_reason(name, failure), ""});
    } catch (const std::exception& failure) {
      // One file never stops the scan of the others, whatever went wrong with it.
      common::log_error(fmt::format("folder scan: {} failed: {}", utf8_of(full_path), failure.what()));
      // Wrapped in a ReadFailure so that scan_reason can word this failure too.
      result.files.push_back({utf8_of(full_path), "", "", texts::scan_reason(name, ReadFailure(failure.what())), ""});
    }
  }
  // These records follow those of all other workbooks, whatever their place in the directory.
  for (const auto& name : not_utf8) {
    const std::string shown = common::display_name(name);
    common::log_warning(fmt::format("folder scan: {} has a name that is no UTF-8", shown));
    result.files.push_back({common::display_name(utf8_of(folder / name)), "", "",
                            fmt::format(fmt::runtime(texts::kNameNotUtf8), shown), ""});
  }
  return result;
}

Json scan_reply(const ScanResult& result) {
  Json files = Json::array();
  // A failure is told by its text alone, and the file list sent with it is empty.
  if (!result.failure.empty()) return Json::array({kFailureCode, files, result.failure});
  for (const auto& file : result.files) {
    Json record{{"file_path", file.file_path}, {"sheet_name", file.sheet_name}, {"sheet_type", file.sheet_type},
                {"suggested_type", file.suggested_type}};
    if (!file.reason.empty()) record["reason"] = file.reason;
    files.push_back(std::move(record));
  }
  return Json::array({kSuccessCode, std::move(files), ""});
}

}  // namespace tabrivo::intake
