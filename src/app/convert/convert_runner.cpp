/*
 * Carries out one conversion job from its job file to an exit status. The sources' folders are
 * scanned first, then the sheets are read, mapped and cleaned one after the other, and one
 * generation at the end writes the output. These steps go through the command table, and the run
 * turns the replies and events into terminal lines, entries of the run record or a failure. A
 * failure skips the remaining steps but still leads to a run record, whereas a job refused before
 * the run starts leaves none.
 */
#include "app/convert/convert_runner.h"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <set>

#include "app/command_names.h"
#include "app/commands/automatic_mapping.h"
#include "app/run_recording.h"
#include "app/convert/command_caller.h"
#include "app/convert/progress_display.h"
#include "app/version.h"
#include "batch/batch_texts.h"
#include "mapping/column_mapping.h"
#include "batch/job_file.h"
#include "mapping/mapping_checks.h"
#include "mapping/mapping_texts.h"
#include "batch/output_guard.h"
#include "batch/run_record.h"
#include "mapping/page_mapping.h"
#include "mapping/sheet_steps.h"
#include "recognition/recognized_mapping.h"
#include "recognition/recognizer.h"
#include "common/display_error.h"
#include "common/json_document.h"
#include "common/log.h"
#include "common/path_text.h"
#include "generation/output_naming.h"
#include "templates/layout_memory.h"
#include "templates/mapping_template_file.h"

namespace tabrivo::app::convert {
namespace fs = std::filesystem;
namespace texts = batch::texts;
namespace {

// Handed to complete_mapping as a name only; the path that kept_files protects comes from
// MappingTemplateFile itself.
constexpr std::string_view kTemplateFileName = "tabrivo_temp.json";

using common::path_from_utf8;
using common::utf8_of;

std::string file_name(const fs::path& path) { return utf8_of(path.filename()); }

// A failure of the run; its text is what the user reads.
class RunFailure : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The text payload of an event ("..." in JSON).
std::string payload_text(const ReceivedEvent& event) {
  // A JSON string loses its quotes and escapes. Any other payload, including one that does not
  // parse, is returned as it came, so a message is not lost over its form.
  try {
    const Json payload = Json::parse(event.payload_json);
    if (payload.is_string()) return payload.get<std::string>();
  } catch (const Json::exception&) {
  }
  return event.payload_json;
}

// The event that carries the grid of a page's sheet; convert_source picks the grid out of the
// read's events by this name.
std::string_view data_event(mapping::MappingPage page) {
  switch (page) {
    case mapping::MappingPage::Balance:
      return names::kBalanceData;
    case mapping::MappingPage::Journal:
      return names::kVoucherData;
    case mapping::MappingPage::AuxBalance:
      return names::kAuxiliaryData;
    case mapping::MappingPage::AuxDetail:
      return names::kSubsidiaryData;
  }
  // Reached only by a value outside the cases above. Without a default label the compiler can warn
  // when a new enumerator is not handled.
  return names::kBalanceData;
}

// Together with is_cleaning_error_event this decides how a cleaning ended. A new cleaning needs
// its event in both, or convert_source reports that no outcome came.
bool is_cleaned_event(std::string_view event) {
  return event == names::kCleanedBalance || event == names::kCleanedChronological ||
         event == names::kCleanedAuxiliary || event == names::kCleanedSubsidiary;
}

bool is_cleaning_error_event(std::string_view event) {
  return event == names::kBalanceError || event == names::kChronologicalError ||
         event == names::kAuxiliaryError || event == names::kSubsidiaryError;
}

// Holds the state of one run. Call scan_folders first, since it fills the sheet names that
// convert_source looks up by source index, then convert_source for each source, then generate. The
// display and the record are held by reference and must outlive the run. Known problems leave the
// methods as RunFailure.
class ConvertRun {
 public:
  ConvertRun(CommandTable& table, ProgressDisplay& display, batch::RunRecord& record)
      : caller_(table), display_(display), record_(record) {}

  // Finds each source's sheet in the scan of its folder: the one the job
  // names, else the first listed for the file (scans come first: each one
  // empties the store).
  void scan_folders(const batch::ConvertJob& job) {
    // Groups the sources so that a folder shared by several is scanned once. Sources a/x, b/y and
    // a/z give a the indices 0 and 2, and b the index 1.
    std::map<fs::path, std::vector<std::size_t>> by_folder;
    for (std::size_t index = 0; index < job.sources.size(); ++index) {
      by_folder[job.sources[index].path.parent_path()].push_back(index);
    }
    // Sized beforehand because the names are filled in folder order, not in the order of the job.
    sheet_names_.assign(job.sources.size(), {});
    for (const auto& [folder, indices] : by_folder) {
      const auto outcome = call(names::kGetFileInfo, Json{{"folderPath", utf8_of(folder)}}.dump());
      const Json reply = Json::parse(outcome.reply.text);
      // The command can be accepted and still report a failed scan in its status. The size is
      // checked before elements 1 and 2 are used; without a text in element 2 the user gets the
      // raw reply.
      if (!reply.is_array() || reply.size() < 3 || reply[0] != 200) {
        throw RunFailure(reply.is_array() && reply.size() >= 3 && reply[2].is_string()
                             ? reply[2].get<std::string>()
                             : outcome.reply.text);
      }
      for (const auto index : indices) {
        const auto& source = job.sources[index];
        std::vector<std::string> listed_sheets;
        for (const auto& listed : reply[1]) {
          // Only the listed path is normalized here, so source.path must already be in normal
          // form: a listed a/./x.xlsx matches a source a/x.xlsx.
          const auto listed_path =
              path_from_utf8(listed.at("file_path").get_ref<const std::string&>()).lexically_normal();
          if (listed_path != source.path) continue;
          // A file the scan could not open is listed with the reason instead of a sheet.
          if (listed.contains("reason")) throw RunFailure(listed.at("reason").get<std::string>());
          listed_sheets.push_back(listed.at("sheet_name").get<std::string>());
        }
        // Tells a file that exists but was not listed by the scan from one that is not there at
        // all.
        if (listed_sheets.empty()) {
          const auto text = fs::exists(source.path) ? texts::kFileNotListed : texts::kFileMissing;
          throw RunFailure(fmt::format(fmt::runtime(text), utf8_of(source.path)));
        }
        if (!source.sheet) {
          sheet_names_[index] = listed_sheets.front();
        } else if (std::find(listed_sheets.begin(), listed_sheets.end(), *source.sheet) != listed_sheets.end()) {
          sheet_names_[index] = *source.sheet;
        } else {
          // Names the sheets that were listed, so the user can correct the job file without
          // opening the workbook.
          throw RunFailure(fmt::format(fmt::runtime(texts::kSheetNotListed), utf8_of(source.path), *source.sheet,
                                       fmt::join(listed_sheets, texts::kSheetNameJoin)));
        }
      }
    }
    // A sheet named in one entry and reached as the default in another.
    std::set<std::pair<fs::path, std::string>> seen;
    // Checked only after the defaults are resolved, as the entries differ until then. If one entry
    // names "Sheet1" and another names no sheet of the same file, they collide here when "Sheet1"
    // is listed first.
    for (std::size_t index = 0; index < job.sources.size(); ++index) {
      if (!seen.insert({job.sources[index].path, sheet_names_[index]}).second) {
        throw RunFailure(fmt::format(fmt::runtime(texts::kSheetListedTwice), utf8_of(job.sources[index].path),
                                     sheet_names_[index]));
      }
    }
  }

  // Takes one source through reading, choice of mapping, checks and cleaning. It returns normally
  // when the sheet was cleaned or holds only its header; any other end is an exception, which
  // stops the whole run.
  void convert_source(const batch::ConvertJob& job, std::size_t index) {
    const auto& source = job.sources[index];
    // A job that names the sheet converts a workbook sheet by sheet; its
    // messages say which.
    const std::string name = source.sheet ? fmt::format(fmt::runtime(texts::kFileSheet), file_name(source.path), *source.sheet)
                                          : file_name(source.path);
    // Must always throw: the code after its calls relies on the grid, the prepared rows and the
    // passed checks being there.
    const auto fail = [&](std::string_view problem) {
      throw RunFailure(fmt::format(fmt::runtime(texts::kFileProblem), name, source.sheet_type, problem));
    };

    display_.progress(fmt::format(fmt::runtime(texts::kReading), name, source.sheet_type));
    auto read = call(names::kReadExcelFile, Json{{"path", utf8_of(source.path)},
                                                 {"sheet", sheet_names_[index]},
                                                 {"sheetType", source.sheet_type},
                                                 {"withFirstRow", true}}
                                                .dump());
    std::string grid_text;
    // Stays 1 when the read sends no first-row event.
    std::uint64_t first_row = 1;
    // All events are looked through before the grid is used, so a read error ends the source even
    // if a grid came as well. The payload is moved out to avoid a second copy of the grid.
    for (auto& event : read.events) {
      if (event.name == data_event(source.page)) grid_text = std::move(event.payload_json);
      if (event.name == names::kSheetFirstRow) {
        first_row = Json::parse(event.payload_json, nullptr, false).value("firstRow", std::uint64_t{1});
      }
      if (event.name == names::kReadExcelError) fail(payload_text(event));
    }
    if (grid_text.empty()) fail(texts::kNoGridRead);

    // "job" is the starting value for the mapping's origin; the branches below replace it with
    // "saved", "auto" or "remembered". The error text for a wrong step depends on it.
    batch::RecordedInput recorded{source.path, source.sheet_type, sheet_names_[index], "job", {}, {}};
    // The digest of what was read, not of whatever is there when the run ends.
    recorded.sha256 = batch::file_sha256_or_null(source.path);
    // The array below points into this document, which must therefore live as long as the array is
    // used; prepare_grid is given both.
    auto grid_document = common::JsonDocument::parse_owned(std::move(grid_text));
    simdjson::dom::array grid;
    if (grid_document->root().get_array().get(grid)) fail(texts::kGridNotATable);
    Json mapping;
    // A mapping written in the job wins over recognition, and the saved template is used only when
    // the job asks for neither.
    if (source.mapping) {
      mapping = *source.mapping;
    } else if (source.recognize) {
      auto found = automatic_mapping(job, source, grid, recorded, name);
      if (!found) return;
      mapping = std::move(*found);
    } else {
      recorded.mapping_source = "saved";
      mapping = saved_mapping(source, sheet_names_[index]);
    }
    // Recorded before the steps and checks run, so the record shows the mapping even when it is
    // the reason for the failure.
    recorded.mapping = mapping;
    record_.inputs.push_back(recorded);

    display_.progress(fmt::format(fmt::runtime(texts::kCleaning), name, source.sheet_type));
    std::string arguments;
    {
      // The enclosing block ends the life of the prepared grid before the cleaning is called, so
      // that only the argument text still holds the rows.
      std::optional<mapping::PreparedGrid> prepared;
      try {
        const auto steps = mapping::read_mapping_steps(mapping, source.page, job.balance_style);
        prepared = mapping::prepare_grid(std::move(grid_document), grid, mapping, steps, source.page,
                                         job.balance_style, static_cast<std::uint32_t>(first_row));
      } catch (const steps::StepError& error) {
        // Only a mapping written in the job has a place there to point to: member "steps" of the
        // first source becomes files[0].mapping.steps. For other origins the member stands alone.
        const std::string where = recorded.mapping_source == "job"
                                      ? fmt::format("files[{}].mapping.{}", index, error.member())
                                      : error.member();
        fail(fmt::format(fmt::runtime(texts::kJobMemberWrong), utf8_of(job.job_path.filename()), where,
                         error.problem()));
      } catch (const common::DisplayError& error) {
        fail(error.what());
      }

      // Looks at the titles as they are after the mapping's steps, not as they stand in the sheet.
      const auto check = mapping::check_mapping(source.page, job.balance_style, prepared->applied.titles);
      if (!check.passed()) fail(mapping::check_message(check, prepared->applied));
      // Blank voucher fields stop a journal unless the job says to keep them; the message gives
      // the number of rows concerned.
      if (source.page == mapping::MappingPage::Journal && !source.keep_blank_voucher_fields) {
        if (const auto blank = mapping::blank_voucher_fields(prepared->applied, *prepared->rows); blank.rows > 0) {
          fail(fmt::format(fmt::runtime(texts::kBlankVoucherFields), blank.rows,
                           fmt::format(fmt::runtime(mapping::texts::kAskFillDown), blank.rows)));
        }
      }
      // Repeated codes do not stop a balance sheet: the notice goes to the terminal and the
      // record, and the cleaning goes on.
      if (source.page == mapping::MappingPage::Balance &&
          mapping::has_repeated_codes(prepared->applied, *prepared->rows)) {
        note("notice", fmt::format(fmt::runtime(texts::kFileProblem), name,
                                               source.sheet_type, texts::kRepeatedCodesKept));
      }
      try {
        arguments = mapping::prepared_cleaning_arguments(*prepared, source.page, job.balance_style,
                                                         utf8_of(source.path), sheet_names_[index]);
      } catch (const common::DisplayError& error) {
        fail(error.what());
      }
      // Where the grid starts in the sheet, for the row numbers of the examples.
      arguments.pop_back();
      // Relies on the text being a JSON object with at least one member and nothing after its
      // closing brace. With first_row 3, {"a":1} loses the brace and becomes {"a":1,"firstRow":3}.
      arguments += R"(,"firstRow":)" + std::to_string(first_row) + '}';
    }

    // The arguments hold the whole grid: given up here, they are freed as
    // soon as they are parsed rather than held beside the cleaned table.
    const auto cleaned = call(mapping::cleaning_command(source.page), std::move(arguments));
    // The first event that tells an outcome decides; others are passed over.
    for (const auto& event : cleaned.events) {
      if (is_cleaning_error_event(event.name)) fail(payload_text(event));
      if (is_cleaned_event(event.name)) {
        display_.note(fmt::format(fmt::runtime(texts::kCleaned), name, source.sheet_type));
        return;
      }
    }
    // A command that settled without an outcome event counts as a failure, so a sheet cannot drop
    // out of the output unnoticed.
    fail(cleaned.reply.accepted ? std::string(texts::kNoCleaningOutcome) : cleaned.reply.text);
  }

  // Returns the finish event's name, or throws on write_error.
  std::string generate(const batch::ConvertJob& job) {
    std::string finish_event;
    std::string finish_text;
    // run_convert writes the run record itself, hence runRecord is false. The callback may run on
    // another thread, but call returns only after the command has settled, so the locals it fills
    // can be read afterwards.
    call(names::kSaveExcelFile,
         Json{{"selectType", job.balance_style}, {"filePath", utf8_of(job.output)}, {"runRecord", false}}.dump(),
         [&](const ReceivedEvent& event) {
           // The checks are passed on as raw JSON for record_generation_event; the other events
           // carry a text to be unquoted.
           const std::string text =
               event.name == names::kGenerationChecks ? event.payload_json : payload_text(event);
           Json checks = record_generation_event(record_, event.name, text);
           if (event.name == names::kGenerationChecks) {
             checks_event_ = std::move(checks);
           } else if (event.name == names::kWriteProgress) {
             display_.progress(text);
           } else {
             // Whatever is neither checks nor progress is taken as the finish event, so a new kind
             // of event from the generation needs its own branch above. If several arrive, the
             // last one counts.
             finish_event = event.name;
             finish_text = text;
           }
         });
    // A generation that ended without a finish event is treated like a write error, with a fixed
    // text in place of the missing one.
    if (finish_event == names::kWriteError || finish_event.empty()) {
      // Already recorded as a message of the run.
      throw RunFailure(finish_text.empty() ? std::string(texts::kGenerationDidNotEnd) : finish_text);
    }
    display_.note(finish_text);
    show_checks();
    return finish_event;
  }

  // For what the user should still find after the run: display_.note alone leaves no trace in the
  // record.
  void note(std::string_view event, const std::string& text) {
    record_.messages.push_back({std::string(event), text});
    display_.note(text);
  }

 private:
  // The run's commands all go through here, so callers see accepted replies only. Acceptance says
  // nothing about the outcome, which each caller still reads from the reply or the events.
  CallOutcome call(std::string_view name, std::string arguments,
                   const std::function<void(const ReceivedEvent&)>& on_event = {}) {
    auto outcome = caller_.call(name, std::move(arguments), on_event);
    if (!outcome.reply.accepted) {
      common::log_error(fmt::format("convert: {} rejected: {}", name, outcome.reply.text));
      throw RunFailure(fmt::format(fmt::runtime(texts::kCommandRejected), outcome.reply.text));
    }
    return outcome;
  }

  Json saved_mapping(const batch::JobSource& source, const std::string& sheet_name) {
    const auto outcome = call(names::kGetConfig, Json{{"filePath", utf8_of(source.path)},
                                                      {"sheet", sheet_name},
                                                      {"sheetType", source.sheet_type}}
                                                     .dump());
    const Json reply = Json::parse(outcome.reply.text);
    // A template that was not found comes as an accepted reply with status 201, not as a
    // rejection, so the status has to be checked here.
    if (!reply.is_array() || reply.size() < 2 || reply[0] != 200) {
      throw RunFailure(fmt::format(fmt::runtime(texts::kNoSavedMapping), utf8_of(source.path),
                                   source.sheet_type));
    }
    return batch::complete_mapping(reply[1], kTemplateFileName,
                                   fmt::format("{}.{}", utf8_of(source.path), source.sheet_type));
  }

  // "auto": the mapping last confirmed on a page for a sheet of this layout,
  // else the recognition's (automatic_mapping, the rule the workflow page
  // trusts sheets by). nullopt: a sheet holding only its header, skipped.
  // Throws RunFailure, before anything is generated, where recognition is
  // unsure of a part or cannot find a required field; the record then holds
  // the proposal.
  std::optional<Json> automatic_mapping(const batch::ConvertJob& job, const batch::JobSource& source,
                                        simdjson::dom::array grid, batch::RecordedInput& recorded,
                                        const std::string& name) {
    // Only the first rows are copied, up to the layout's limit, however long the grid is. Each row
    // goes through text because the two JSON libraries share no value type.
    Json head = Json::array();
    for (const auto row : grid) {
      if (head.size() == templates::LayoutLimits{}.head_rows) break;
      head.push_back(Json::parse(simdjson::minify(row)));
    }
    // The app:: is needed: without it the name would find this member function instead.
    auto found = app::automatic_mapping(source.page, source.sheet_type, job.balance_style,
                                        recognition::grid_sample(grid), head, utf8_of(job.job_path.filename()));
    // A remembered mapping is returned before the header-only and unsettled checks, which concern
    // the recognition's own proposal.
    if (found.source == AutomaticMapping::Source::Remembered) {
      recorded.mapping_source = "remembered";
      return std::move(found.mapping);
    }
    recorded.mapping_source = "auto";
    // The caller returns on nullopt before it adds the input, so a skipped sheet appears in the
    // record through this notice and not among the inputs.
    if (found.header_only) {
      note("notice", fmt::format(fmt::runtime(texts::kHeaderOnlySkipped), name, source.sheet_type));
      return std::nullopt;
    }
    // The throw bypasses the place where convert_source adds the input, so the proposal is put
    // into the record here.
    if (!found.unsettled.empty()) {
      recorded.mapping = found.mapping;
      record_.inputs.push_back(recorded);
      throw RunFailure(fmt::format(fmt::runtime(texts::kAutoNotSure), name, source.sheet_type,
                                   fmt::join(found.unsettled, "\n")));
    }
    return std::move(found.mapping);
  }

  // The summary on the terminal: counts, every check, a few examples of
  // those that did not pass, and where the full report is.
  void show_checks() {
    // Null when the generation sent no checks event; there is nothing to sum up then.
    if (checks_event_.is_null()) return;
    display_.note(checks_event_.value("title", ""));
    const Json counts = checks_event_.value("counts", Json::object());
    display_.note(fmt::format(fmt::runtime(texts::kChecksCounts), counts.value("passed", 0),
                              counts.value("warnings", 0), counts.value("failed", 0),
                              counts.value("not_checked", 0)));
    constexpr std::size_t kExamplesShown = 3;
    // The title and counts above come from the event, the single checks from the record, where
    // generate had the events entered.
    for (const auto& check : record_.checks) {
      const std::string status = check.value("status", "");
      // Any status not listed, a missing one included, is labelled as failed, so an unknown result
      // does not pass for a good one.
      const std::string_view label = status == "pass"          ? texts::kStatusPass
                                     : status == "warning"     ? texts::kStatusWarning
                                     : status == "not_checked" ? texts::kStatusNotChecked
                                                               : texts::kStatusFail;
      display_.note(fmt::format(fmt::runtime(texts::kCheckLine), label, check.value("title", ""),
                                check.value("finding", "")));
      if (status == "pass" || status == "not_checked") continue;
      const Json examples = check.value("examples", Json::array());
      for (std::size_t k = 0; k < examples.size() && k < kExamplesShown; ++k) {
        const Json& example = examples[k];
        const std::string file = file_name(path_from_utf8(example.value("file", "")));
        // A row of 0 means that the example has no row number, and the line is then written
        // without one.
        const auto row = example.value("row", 0);
        display_.note(fmt::format(fmt::runtime(row > 0 ? texts::kExampleLine : texts::kExampleLineNoRow),
                                  file, example.value("sheet", ""), row, example.value("code", ""),
                                  example.value("amounts", "")));
      }
      const std::size_t cases = check.value("cases", std::size_t{0});
      // The line appears only when cases remain unshown: 10 cases with 3 shown give a line naming
      // 10, while 2 cases with 2 examples give none.
      if (cases > std::min(examples.size(), kExamplesShown)) {
        display_.note(fmt::format(fmt::runtime(texts::kMoreExamples), cases));
      }
    }
    // Not-checked alone leaves the exit status 0, so the summary names them
    // where a script's log shows them last.
    std::string not_checked;
    for (const auto& check : record_.checks) {
      if (check.value("status", "") != "not_checked") continue;
      if (!not_checked.empty()) not_checked += "、";
      not_checked += check.value("title", "");
    }
    if (!not_checked.empty()) display_.note(fmt::format(fmt::runtime(texts::kNotCheckedNamed), not_checked));
    // Without a report, the reason is shown if the checks event carries one.
    if (record_.report) {
      display_.note(fmt::format(fmt::runtime(texts::kReportWritten), utf8_of(*record_.report)));
    } else if (const auto error = checks_event_.find("report_error");
               error != checks_event_.end() && error->is_string()) {
      display_.note(error->get<std::string>());
    }
  }

  CommandCaller caller_;
  ProgressDisplay& display_;
  batch::RunRecord& record_;
  // Runs parallel to the job's sources: entry i is the sheet of source i, and is empty until
  // scan_folders has resolved it.
  std::vector<std::string> sheet_names_;
  // Set by generate from the checks event and read by show_checks; null until then.
  Json checks_event_;
};

// What the run reads or is driven by, which it must never write.
std::vector<batch::KeptFile> kept_files(const batch::ConvertJob& job) {
  std::vector<batch::KeptFile> kept;
  // The role goes with each path so that a refusal can say what the file is to the run.
  for (const auto& source : job.sources) kept.push_back({source.path, std::string(texts::kRoleInput)});
  kept.push_back({job.job_path, std::string(texts::kRoleJob)});
  try {
    kept.push_back({templates::MappingTemplateFile::in_data_folder().path(), std::string(texts::kRoleTemplate)});
  } catch (const common::DisplayError&) {
    // No data folder: there is no template file to protect either.
  }
  return kept;
}

}  // namespace

// Works in three stages. Refusals come first and return 2 without a record or any command called.
// Then the run itself goes on until it ends or throws. Last, the outputs and the record are
// written down whichever way the run ended.
int run_convert(const ConvertOptions& options, CommandTable& table, std::ostream& out,
                std::ostream& errors) {
  batch::ConvertJob job;
  try {
    job = batch::read_convert_job(options.job_file);
  } catch (const common::DisplayError& error) {
    if (!error.detail().empty()) common::log_info(error.detail());
    errors << error.what() << '\n';
    return 2;
  }
  // `--output` follows the same rules as the job file's "output".
  if (options.output) job.output = fs::absolute(*options.output).lexically_normal();
  // Checked after --output has replaced the job's own path, so the rule applies to the path that
  // will really be written.
  if (const auto refusal = batch::output_refusal(job.output, kept_files(job))) {
    errors << *refusal << '\n';
    return 2;
  }
  // One save path can stand for several output files, so all those already present are listed
  // before the run is refused.
  const auto existing = generation::OutputNames::from_save_path(utf8_of(job.output)).existing_files();
  if (!existing.empty() && !options.overwrite) {
    std::string listed;
    for (const auto& file : existing) listed += (listed.empty() ? "  " : "\n  ") + utf8_of(file);
    errors << fmt::format(fmt::runtime(texts::kOutputsExist), listed) << '\n';
    return 2;
  }

  ProgressDisplay display(out, options.progress_in_place);
  batch::RunRecord record;
  record.program = fmt::format("{} {}", kProductName, kVersion);
  record.job_path = job.job_path;
  record.balance_style = job.balance_style;
  record.started = batch::utc_timestamp();
  // File times have coarse resolution on some file systems; a second of
  // slack keeps this run's files in.
  const auto started = fs::file_time_type::clock::now() - std::chrono::seconds(1);

  ConvertRun run(table, display, record);
  // Stays at failure until the generation has returned and its checks have been weighed.
  int status = 2;
  try {
    run.scan_folders(job);
    for (std::size_t index = 0; index < job.sources.size(); ++index) run.convert_source(job, index);
    record.outcome = run.generate(job);
    status = batch::outcome_status(record.outcome, record.checks);
  } catch (const std::exception& error) {
    // Only these two types carry a text meant for the user. Any other exception goes to the log,
    // and the user reads a fixed sentence instead.
    const bool known = dynamic_cast<const RunFailure*>(&error) || dynamic_cast<const common::DisplayError*>(&error);
    const std::string text = known ? error.what() : std::string(kUnexpectedErrorText);
    if (!known) common::log_error(fmt::format("convert: {}", error.what()));
    // A write error has already been recorded as a message by generate; comparing with the last
    // message keeps it from appearing twice.
    if (record.messages.empty() || record.messages.back().text != text) {
      record.messages.push_back({"error", text});
    }
    display.end_line();
    errors << text << '\n';
    record.outcome = "error";
    status = 2;
  }

  // Collected after a failure too, so files written before the run broke off are still listed.
  record.outputs = batch::outputs_written_since(job.output, started);
  record.exit_status = status;
  record.finished = batch::utc_timestamp();
  if (!record.outputs.empty()) {
    display.note(std::string(texts::kOutputsWritten));
    for (const auto& file : record.outputs) display.note("  " + utf8_of(file));
  }
  const fs::path record_file = batch::run_record_path(job.output);
  try {
    batch::write_run_record(record_file, record);
    display.note(fmt::format(fmt::runtime(texts::kManifestWritten), utf8_of(record_file)));
  } catch (const std::exception& error) {
    common::log_error(fmt::format("convert: run record not written: {}", error.what()));
    errors << fmt::format(fmt::runtime(texts::kManifestNotWritten), utf8_of(record_file)) << '\n';
    // A run without its record must not report success. Another status, such as 1, is kept because
    // it already tells the caller something.
    if (status == 0) status = 2;
  }
  return status;
}

}  // namespace tabrivo::app::convert
