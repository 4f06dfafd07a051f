/*
 * Turns the events of a run into fields of its record, one call per event, and builds the record's
 * input list from the row accounts. Text that is not valid JSON does not stop either: a bad checks
 * event is logged, a bad mapping becomes null.
 */
#include "app/run_recording.h"

#include <fmt/format.h>

#include "app/command_names.h"
#include "common/log.h"
#include "common/path_text.h"

namespace tabrivo::app {

Json record_generation_event(batch::RunRecord& record, std::string_view event, const std::string& text) {
  if (event != names::kGenerationChecks) {
    record.messages.push_back({std::string(event), text});
    if (event == names::kChangeFinish || event == names::kWarringFinish || event == names::kWriteError) {
      // A later finish event replaces the outcome of an earlier one, so the last one decides.
      record.outcome = event == names::kWriteError ? "error" : std::string(event);
    }
    return nullptr;
  }
  try {
    Json checks = Json::parse(text);
    // Absent keys become empty arrays, while JSON that is not an object makes value() throw and
    // ends in the catch below.
    record.checks = checks.value("checks", Json::array());
    record.rows = checks.value("rows", Json::array());
    if (const auto report = checks.find("report"); report != checks.end() && report->is_string()) {
      record.report = common::path_from_utf8(report->get<std::string>());
    }
    return checks;
  } catch (const Json::exception& error) {
    common::log_error(fmt::format("run record: the checks event does not read: {}", error.what()));
    return nullptr;
  }
}

std::vector<batch::RecordedInput> page_inputs(const std::vector<common::RowAccount>& accounts) {
  std::vector<batch::RecordedInput> inputs;
  for (const auto& account : accounts) {
    Json mapping = nullptr;
    // With exceptions off, an unreadable mapping yields a discarded value, which the next line
    // turns into null, the same as an empty mapping.
    if (!account.mapping.empty()) mapping = Json::parse(account.mapping, nullptr, false);
    if (mapping.is_discarded()) mapping = nullptr;
    // The digest is taken when the record is written: the page read the
    // file earlier, and may have read it again since.
    inputs.push_back({common::path_from_utf8(account.file), account.sheet_type, account.sheet, "page",
                      std::move(mapping), std::nullopt});
  }
  return inputs;
}

}  // namespace tabrivo::app
