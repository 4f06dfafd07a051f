/*
 * Gathers what a finished run used and produced into one JSON document, with SHA-256 hashes for
 * the inputs, outputs and report. The output path decides the file names: numbered parts are found
 * by probing the disk, and the record's own name is built from the same stem. Outputs and the
 * report are hashed while the record is being written, so they must be complete before
 * write_run_record is called. A file that cannot be hashed leaves a null in the record and does
 * not stop it.
 */
#include "batch/run_record.h"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <cstdio>

#include <fmt/format.h>

#include "batch/file_digest.h"
#include "common/path_text.h"
#include "common/temporary_beside.h"

namespace tabrivo::batch {
namespace fs = std::filesystem;
namespace {

using common::utf8_of;

Json hashed(const fs::path& path) {
  return Json{{"path", utf8_of(path)}, {"sha256", file_sha256_or_null(path)}};
}

}  // namespace

Json file_sha256_or_null(const fs::path& path) {
  try {
    return sha256_file(path);
  } catch (const std::exception&) {
    return nullptr;  // the file is gone or unreadable
  }
}

// The checks matter only for change_finish. An empty list gives 0, and an entry that is not an
// object or has no status counts as not passed. So pass with not_checked gives 0, while pass with
// warning gives 1.
int outcome_status(std::string_view outcome, const Json& checks) {
  if (outcome == "change_finish") {
    // A check that compared nothing does not make the run fail; the summary
    // names it.
    const bool all_passed = std::all_of(checks.begin(), checks.end(), [](const Json& check) {
      if (!check.is_object()) return false;
      const std::string status = check.value("status", "");
      return status == "pass" || status == "not_checked";
    });
    // Files written from books that do not agree are no clean result.
    return all_passed ? 0 : 1;
  }
  return outcome == "warring_finish" ? 1 : 2;
}

std::vector<fs::path> outputs_written_since(const fs::path& output, fs::file_time_type started) {
  std::vector<fs::path> files;
  const auto stem = utf8_of(output.stem());
  const auto extension = utf8_of(output.extension());
  // The loop has no upper limit and ends at the first number that is missing or older than the
  // start. For book.xlsx with fresh book-1 and book-2 and an old book-3, it returns the first two.
  // A file stamped exactly at the start still counts.
  for (std::size_t number = 1;; ++number) {
    const auto name = fmt::format("{}-{}{}", stem, number, extension);
    const fs::path file = output.parent_path() / common::path_from_utf8(name);
    std::error_code error;
    const auto written = fs::last_write_time(file, error);
    if (error || written < started) break;
    files.push_back(file);
  }
  return files;
}

fs::path run_record_path(const fs::path& output) {
  auto name = output.stem();
  name += "-manifest.json";
  return output.parent_path() / name;
}

void write_run_record(const fs::path& file, const RunRecord& record) {
  Json inputs = Json::array();
  Json mappings = Json::array();
  for (const auto& input : record.inputs) {
    // The test is whether a hash was set, not whether it is null: a null from a failed read is
    // recorded as it stands, and the file is not hashed again.
    Json entry = input.sha256 ? Json{{"path", utf8_of(input.path)}, {"sha256", *input.sha256}}
                              : hashed(input.path);
    entry["sheetType"] = input.sheet_type;
    entry["sheetName"] = input.sheet_name;
    inputs.push_back(std::move(entry));
    mappings.push_back(Json{{"path", utf8_of(input.path)},
                            {"sheetName", input.sheet_name},
                            {"sheetType", input.sheet_type},
                            {"source", input.mapping_source},
                            {"mapping", input.mapping}});
  }
  Json outputs = Json::array();
  for (const auto& output : record.outputs) outputs.push_back(hashed(output));
  Json messages = Json::array();
  for (const auto& message : record.messages) {
    messages.push_back(Json{{"event", message.event}, {"text", message.text}});
  }

  const Json document{{"program", record.program},
                      {"job", record.job_path.empty() ? Json(nullptr) : Json(utf8_of(record.job_path))},
                      {"balanceStyle", record.balance_style},
                      {"started", record.started},
                      {"finished", record.finished},
                      {"outcome", record.outcome},
                      {"exitStatus", record.exit_status},
                      {"inputs", std::move(inputs)},
                      {"mappings", std::move(mappings)},
                      {"outputs", std::move(outputs)},
                      {"messages", std::move(messages)},
                      {"checks", record.checks},
                      {"rows", record.rows},
                      {"report", record.report ? hashed(*record.report) : Json(nullptr)}};

  // Written beside and renamed, so a reader never sees half a record.
  const std::string text = document.dump(2, ' ', false, Json::error_handler_t::replace) + "\n";
  // Invalid UTF-8 in the text was replaced during the dump, so a badly encoded name cannot make it
  // throw. The commit comes last, and a short write throws before reaching it.
  common::TemporaryBeside temporary(file);
  if (std::fwrite(text.data(), 1, text.size(), temporary.file()) != text.size()) {
    throw std::runtime_error("cannot write " + temporary.path().string());
  }
  temporary.commit();
}

std::string utc_timestamp() {
  const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm utc{};
  gmtime_r(&now, &utc);
  // std::tm counts years from 1900 and months from 0, so 126 and 11 print as 2026-12. The zero
  // padding keeps the width fixed, so these timestamps sort as text in time order.
  return fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}Z", utc.tm_year + 1900, utc.tm_mon + 1,
                     utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec);
}

}  // namespace tabrivo::batch
