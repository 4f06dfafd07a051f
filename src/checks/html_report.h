// The check report beside the outputs, "{stem}-检查报告.html": one
// self-contained page (no scripts, no outside files, no network) that any
// browser opens and prints, with the same checks and row accounting as the
// window and the run record.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "checks/check.h"
#include "common/row_account.h"

namespace tabrivo::checks {

struct ReportContent {
  std::string heading;       // the finish title the window shows
  std::string generated_at;  // UTC, "2026-12-15 18:00:00"
  std::vector<std::string> outputs;  // file names written
  const std::vector<Check>* checks = nullptr;
  const std::vector<common::RowAccount>* accounts = nullptr;
};

// "{stem}-检查报告.html"
std::string report_file_name(std::string_view stem);

// Every text is escaped for HTML.
std::string html_report(const ReportContent& content);

// Writes the page beside the target's folder through a temporary file that
// is renamed over the target once complete. Throws std::runtime_error or
// std::system_error when it cannot be written.
void write_report(const std::filesystem::path& target, std::string_view html);

}  // namespace tabrivo::checks
