// The run record `tabrivo convert` writes beside its outputs: what went in
// (with SHA-256), the mappings used, what came out (with SHA-256) and every
// message of the run, so a conversion can be shown as evidence later.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/json.h"

namespace tabrivo::batch {

struct RecordedInput {
  std::filesystem::path path;
  std::string sheet_type;
  std::string sheet_name;
  std::string mapping_source;  // "job", "saved", "auto" (recognised) or "remembered" (auto, from the layout memory)
  Json mapping;
  // SHA-256 of the file as it was read (null when it could not be hashed);
  // the file is hashed again only when this was never set.
  std::optional<Json> sha256;
};

struct RecordedMessage {
  std::string event;
  std::string text;
};

struct RunRecord {
  std::string program;  // name and version
  std::filesystem::path job_path;  // empty for a run started in the window ("job": null)
  std::string balance_style;
  std::string started;  // ISO 8601, UTC
  std::string finished;
  std::vector<RecordedInput> inputs;
  std::vector<std::filesystem::path> outputs;
  std::vector<RecordedMessage> messages;
  // The checks and the row accounting per source sheet, as the generation
  // run sent them (checks/checks_json.h); empty lists when it did not.
  Json checks = Json::array();
  Json rows = Json::array();
  // The check report beside the outputs, when one was written.
  std::optional<std::filesystem::path> report;
  std::string outcome;  // change_finish, warring_finish or error
  int exit_status = 2;
};

// The exit status of `tabrivo convert` for a run's outcome and checks: 0 for a
// clean finish whose checks all passed, 1 when the run finished with error
// rows or a check failed or warned, 2 for a run that failed. The window's
// record carries the same status, so both read alike.
int outcome_status(std::string_view outcome, const Json& checks);

// Output files a run to `output` wrote: "{stem}-{n}.xlsx" from 1 on, written
// since `started` (older files of an earlier run with more parts are not
// counted).
std::vector<std::filesystem::path> outputs_written_since(const std::filesystem::path& output,
                                                         std::filesystem::file_time_type started);

// The record's file for an output path: "{stem}-manifest.json" beside it.
std::filesystem::path run_record_path(const std::filesystem::path& output);

// SHA-256 of a file, or null when it cannot be read.
Json file_sha256_or_null(const std::filesystem::path& path);

// Hashes the inputs not hashed when read, and the outputs, and writes the record (whole, or not at
// all). Throws std::runtime_error when it cannot be written.
void write_run_record(const std::filesystem::path& file, const RunRecord& record);

// The current time as 2026-12-15T05:47:44Z.
std::string utc_timestamp();

}  // namespace tabrivo::batch
