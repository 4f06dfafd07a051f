#include <fmt/format.h>

#include <chrono>
#include <optional>

#include "app/command_names.h"
#include "app/run_recording.h"
#include "app/version.h"
#include "batch/batch_texts.h"
#include "batch/output_guard.h"
#include "batch/run_record.h"
#include "app/commands/commands.h"
#include "app/platform/open_in_desktop.h"
#include "app/platform/written_outputs.h"
#include "common/display_error.h"
#include "common/log.h"
#include "common/path_text.h"
#include "generation/generation_run.h"
#include "generation/output_naming.h"
#include "generation/save_path.h"
#include "store/conversion_store.h"
#include "templates/mapping_template_file.h"

namespace tabrivo::app {
namespace {

std::string_view event_name(generation::RunEvent event) {
  switch (event) {
    case generation::RunEvent::Progress:
      return names::kWriteProgress;
    case generation::RunEvent::Checks:
      return names::kGenerationChecks;
    case generation::RunEvent::Error:
      return names::kWriteError;
    case generation::RunEvent::WarningFinish:
      return names::kWarringFinish;
    case generation::RunEvent::CleanFinish:
      return names::kChangeFinish;
  }
  return names::kWriteError;
}

// The outputs, the report and the run record a run's checks event names
// become the files open_output may show.
void remember_outputs(const Json& checks_event) {
  std::vector<std::filesystem::path> files;
  for (const auto& output : checks_event.value("outputs", Json::array())) {
    if (output.is_string()) files.push_back(common::path_from_utf8(output.get<std::string>()));
  }
  for (const char* member : {"report", "record"}) {
    if (const auto file = checks_event.find(member); file != checks_event.end() && file->is_string()) {
      files.push_back(common::path_from_utf8(file->get<std::string>()));
    }
  }
  written_outputs().remember(files);
  if (const auto report = checks_event.find("report"); report != checks_event.end() && report->is_string()) {
    written_outputs().remember_report(common::path_from_utf8(report->get<std::string>()));
  }
}

bool is_finish(generation::RunEvent event) {
  return event == generation::RunEvent::Error || event == generation::RunEvent::WarningFinish ||
         event == generation::RunEvent::CleanFinish;
}

// A run started from the pages writes the run record `tabrivo convert`
// writes, from what the window knows: no job file, the mappings the pages
// confirmed. The checks event is held back until the finish, so that the
// record holds the finish too and the page learns where it was written.
class WindowRecording {
 public:
  WindowRecording(std::string_view style, std::string_view path, std::vector<common::RowAccount> accounts)
      : output_(common::path_from_utf8(path)),
        accounts_(std::move(accounts)),
        started_(std::filesystem::file_time_type::clock::now() - std::chrono::seconds(1)) {
    record_.program = fmt::format("{} {}", kProductName, kVersion);
    record_.balance_style = style;
    record_.started = batch::utc_timestamp();
  }

  void take(EventSink& events, generation::RunEvent event, std::string_view text) {
    const std::string_view name = event_name(event);
    Json checks = record_generation_event(record_, name, std::string(text));
    if (event == generation::RunEvent::Checks) {
      held_checks_ = checks.is_object() ? std::move(checks) : Json{{"unreadable", std::string(text)}};
      return;
    }
    if (is_finish(event)) finish(events);
    emit_text(events, name, text);
  }

 private:
  void finish(EventSink& events) {
    record_.inputs = page_inputs(accounts_);
    // File times have coarse resolution on some file systems; the second
    // of slack taken at the start keeps this run's files in.
    record_.outputs = batch::outputs_written_since(output_, started_);
    record_.exit_status = batch::outcome_status(record_.outcome, record_.checks);
    record_.finished = batch::utc_timestamp();
    const auto file = batch::run_record_path(output_);
    Json written = nullptr;
    Json error = nullptr;
    try {
      batch::write_run_record(file, record_);
      written = common::utf8_of(file);
    } catch (const std::exception& failure) {
      common::log_error(fmt::format("save_excel_file: run record not written: {}", failure.what()));
      error = fmt::format(fmt::runtime(kRecordNotWritten), common::utf8_of(file));
    }
    if (held_checks_.is_null()) return;
    if (held_checks_.contains("unreadable")) {
      events.emit(names::kGenerationChecks, held_checks_.at("unreadable").get<std::string>());
      return;
    }
    held_checks_["record"] = std::move(written);
    held_checks_["record_error"] = std::move(error);
    remember_outputs(held_checks_);
    events.emit(names::kGenerationChecks, held_checks_.dump(-1, ' ', false, Json::error_handler_t::replace));
  }

  static constexpr std::string_view kRecordNotWritten = "运行记录“{}”无法写入：请检查该文件夹是否可写。";

  std::filesystem::path output_;
  std::vector<common::RowAccount> accounts_;
  std::filesystem::file_time_type started_;
  batch::RunRecord record_;
  Json held_checks_;
};

// What a run from the pages reads, which it must never write: the source
// files of the cleaned tables and the saved mappings.
std::vector<batch::KeptFile> page_kept_files(const std::vector<common::RowAccount>& accounts) {
  std::vector<batch::KeptFile> kept;
  for (const auto& account : accounts) {
    if (!account.file.empty()) {
      kept.push_back({common::path_from_utf8(account.file), std::string(batch::texts::kRoleInput)});
    }
  }
  try {
    kept.push_back({templates::MappingTemplateFile::in_data_folder().path(),
                    std::string(batch::texts::kRoleTemplate)});
  } catch (const common::DisplayError&) {
    // No data folder: there is no template file to protect either.
  }
  return kept;
}

constexpr std::string_view kNotWrittenHere = "只能打开本程序生成的文件：“{}”不是本次运行生成的文件。";

}  // namespace

void register_generation_commands(CommandTable& table) {
  // The numbered files a run to this path would replace or leave beside its
  // own, so the page can ask before "生成前端数据" starts.
  table.add(std::string(names::kListOutputFiles), Runs::Task,
            [](const Arguments& arguments, const CommandContext&) {
              return BoundCommand{[path = generation::save_path_of(arguments.string("filePath"))] {
                Json files = Json::array();
                for (const auto& file : generation::OutputNames::from_save_path(path).existing_files()) {
                  files.push_back(common::utf8_of(file));
                }
                return files;
              }};
            });

  table.add(std::string(names::kSaveExcelFile), Runs::Task,
            [](const Arguments& arguments, const CommandContext& context) {
              std::string style = arguments.string("selectType");
              // A folder given alone gets the default name inside it.
              std::string path = generation::save_path_of(arguments.string("filePath"));
              // `tabrivo convert` writes a fuller record of its own (job file,
              // mappings of the job, digests as read) and asks for none here.
              const bool write_record = arguments.optional_boolean("runRecord").value_or(true);
              // The run occupies its task until it ends and has sent its last
              // event; only then does the command reply.
              return BoundCommand{[style = std::move(style), path = std::move(path), write_record,
                                   &events = context.events, &store = context.store]() -> Json {
                auto access = store.lock_for_generation();
                // Refused before anything is written, the record included:
                // the same guard `tabrivo convert` applies to its job.
                const auto output = common::path_from_utf8(path);
                auto refusal = batch::output_refusal(output, page_kept_files(access.row_accounts()));
                if (!refusal) refusal = batch::forget_previous_run(output);
                if (refusal) {
                  emit_text(events, names::kWriteError, *refusal);
                  return Json();
                }
                std::optional<WindowRecording> recording;
                if (write_record) recording.emplace(style, path, access.row_accounts());
                generation::run_generation(
                    std::move(access), style, path,
                    [&events, &recording](generation::RunEvent event, std::string_view text) {
                      if (recording) return recording->take(events, event, text);
                      // The checks event carries a JSON object, the others a text.
                      if (event == generation::RunEvent::Checks) {
                        events.emit(event_name(event), std::string(text));
                      } else {
                        emit_text(events, event_name(event), text);
                      }
                    });
                return Json();
              }};
            });

  // Shows a file a generation run of this program wrote ("folder": its
  // folder, else the file itself); any other path is refused.
  table.add(std::string(names::kOpenOutput), Runs::Task,
            [](const Arguments& arguments, const CommandContext&) {
              return BoundCommand{[path = arguments.string("path"), folder = arguments.boolean("folder")]() -> Json {
                const std::filesystem::path file = common::path_from_utf8(path);
                if (!written_outputs().contains(file)) {
                  throw common::DisplayError(fmt::format(fmt::runtime(kNotWrittenHere), path),
                                             "open_output: not an output of this program: " + path);
                }
                open_in_desktop(folder ? file.parent_path() : file);
                return nullptr;
              }};
            });
}

}  // namespace tabrivo::app
