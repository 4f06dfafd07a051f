/*
 * Turns the cleaned tables of one run into numbered workbook files and reports progress, checks
 * and the outcome. Run::execute sets the order: completeness, checks, the balance sheet, the
 * voucher sheets, then the auxiliary sheets, with tables released as soon as their last reader is
 * done. write_series splits a table over sheets and files, and passes an unfinished last workbook
 * on to the next series through base_. Full workbooks are saved on another thread, and finish
 * collects those saves before it reports success. run_generation turns failures of the run into an
 * Error event.
 */
#include "generation/generation_run.h"

#include <fmt/format.h>

#include <future>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "checks/checks_json.h"
#include "checks/html_report.h"
#include "checks/run_checks.h"
#include "common/display_error.h"
#include "common/log.h"
#include "generation/aux_balance_writer.h"
#include "generation/aux_detail_writer.h"
#include "generation/balance_lookup.h"
#include "generation/background_save.h"
#include "generation/balance_writer.h"
#include "generation/generation_tables.h"
#include "generation/generation_texts.h"
#include "generation/import_format.h"
#include "generation/import_templates.h"
#include "generation/ooxml/ooxml_texts.h"
#include "generation/output_naming.h"
#include "common/path_text.h"
#include "user_files/private_file.h"
#include "user_files/user_folders.h"

namespace tabrivo::generation {
namespace {

using common::DisplayError;

constexpr std::string_view kTemplateFileName = "template.xlsx";

// Hands a failure back as text instead of throwing, so finish can still collect the other saves
// before it reports one.
SaveOutcome save_output(const ooxml::Workbook& book, const std::filesystem::path& path,
                        const std::string& name, const std::filesystem::path& directory,
                        const ooxml::SaveOptions& options) noexcept {
  try {
    book.save(path, options);
    return std::nullopt;
  } catch (const std::exception& error) {
    std::string detail = error.what();
    // For a DisplayError the log takes the technical detail, while the user gets the text built
    // below.
    if (const auto* display = dynamic_cast<const DisplayError*>(&error)) detail = display->detail();
    common::log_error(fmt::format("generation: saving {} failed: {}", name, detail));
    std::error_code ignored;
    // An empty directory means a path relative to the current one, so it isn't taken as missing.
    const bool directory_exists =
        directory.empty() || std::filesystem::is_directory(directory, ignored);
    std::string cause;
    // A missing directory is named first, as it explains the failure better than the kind of
    // exception does.
    if (!directory_exists) {
      cause = fmt::format(fmt::runtime(texts::kSaveDirectoryMissing), common::utf8_of(directory));
    } else if (dynamic_cast<const DisplayError*>(&error) != nullptr) {
      cause = texts::kSaveCauseNotWritable;
    } else {
      cause = texts::kSaveCauseUnknown;
    }
    return fmt::format(fmt::runtime(texts::kSaveFailed), name, cause);
  }
}

// One kind of split sheet: 凭证表, 核算项目余额表 or 核算项目明细表.
struct SheetSeries {
  std::string_view template_sheet;
  std::string_view name_prefix;
  std::string_view table_name;  // for the too-many-sheets message
  // write_series treats 0 as 1, since its loop would otherwise never advance.
  std::size_t sheets_per_file = 1;
  std::string_view short_end;  // error-row text end for up to three rows
  std::string_view long_end;   // and for four or more
  bool last_group_saved = false;  // else the last group becomes the base workbook
};

using SheetFiller = std::function<ErrorRows(ooxml::Worksheet& sheet, std::uint32_t sheet_number,
                                            const RowSlice& rows, const LookupTarget& target)>;

// Holds the state of a single run. It keeps references to the reporter and the options, so both
// must outlive it.
class Run {
 public:
  Run(store::GenerationAccess access, std::string_view style, std::string_view file_path,
      const RunReporter& report, const RunOptions& options)
      : access_(std::move(access)),
        style_(style),
        names_(OutputNames::from_save_path(file_path)),
        report_(report),
        options_(options) {}

  Run(const Run&) = delete;
  Run& operator=(const Run&) = delete;

  ~Run() {
    // A run that stopped early still lets started saves finish.
    for (auto& pending : pending_) {
      // finish leaves a future invalid once it has taken the outcome, and waiting on an invalid
      // one isn't allowed.
      if (pending.outcome.valid()) pending.outcome.wait();
    }
  }

  void execute();

 private:
  struct PendingSave {
    // The number in the output file's name, counted from 1.
    std::size_t number = 0;
    std::future<SaveOutcome> outcome;
  };

  void progress(std::string_view text) const { report_(RunEvent::Progress, text); }
  void check_completeness();
  void run_checks();
  void report_checks(std::size_t files);
  void load_template();
  void write_balance();
  void write_series(const SheetSeries& series, const SheetRows& rows, std::size_t sheet_count,
                    const SheetFiller& fill);
  void add_error_rows(std::string_view sheet_name, const ErrorRows& rows, std::string_view short_end,
                      std::string_view long_end);
  // Divides rounding down and adds one, so an empty table still gets a sheet. At 100 rows a sheet,
  // 250 rows give 3 sheets, and 200 rows give 3 as well, the last without rows. rows_per_sheet
  // must not be 0.
  std::size_t sheet_count_for(std::size_t rows) const { return rows / options_.rows_per_sheet + 1; }
  void start_save(ooxml::Workbook book);
  void finish();

  store::GenerationAccess access_;
  std::string style_;
  OutputNames names_;
  const RunReporter& report_;
  const RunOptions& options_;
  // What the lookups find in 科目余额表-1; the files after file 1 reach it
  // through an external link that carries the cells it reads.
  BalanceLookup balance_lookup_;
  // Built once in write_balance and given to each later workbook that needs the link.
  std::shared_ptr<const ooxml::ExternalBook> balance_link_;
  std::optional<ooxml::Workbook> template_book_;
  // The workbook the next series starts from: first the balance sheet alone, later the last, still
  // open group of a series.
  ooxml::Workbook base_;
  // The highest file number given out so far, counting the save made without a thread.
  std::size_t file_counter_ = 0;
  std::vector<PendingSave> pending_;
  // The outcome of the save made directly in execute, kept for finish to judge with the others.
  std::optional<std::string> final_save_failure_;
  // Gathers the notes on error rows. Whether it is empty decides between a clean finish and one
  // with warnings.
  std::string summary_;
  // Kept from the start of the run to its end, because the tables behind them are released in
  // between.
  std::vector<checks::Check> checks_;
  std::vector<common::RowAccount> accounts_;
};

std::string missing_tables_text(const std::vector<std::string_view>& missing) {
  std::string text(texts::kMissingHead);
  for (std::size_t i = 0; i < missing.size(); ++i) {
    // The last name gets its own joining text: with three names, kMissingJoin comes before the
    // second and kMissingLastJoin before the third. A single name gets neither.
    if (i > 0) text += i + 1 == missing.size() ? texts::kMissingLastJoin : texts::kMissingJoin;
    text += missing[i];
  }
  text += texts::kMissingTail;
  return text;
}

// One auxiliary table makes all four kinds of table necessary. Without any, a journal is enough to
// pass here, and a missing balance table stops the run later in write_balance.
void Run::check_completeness() {
  const bool balance = access_.balance().has_value();
  const bool journal = !access_.journals().empty();
  const bool aux_balance = !access_.aux_balances().empty();
  const bool aux_detail = !access_.aux_details().empty();
  if (!aux_balance && !aux_detail) {
    // Without a journal there is nothing to merge into voucher sheets; say
    // which table is missing rather than failing later on a missing column.
    if (balance && !journal) throw DisplayError(missing_tables_text({texts::kJournalName}));
    return;
  }
  std::vector<std::string_view> missing;
  if (!balance) missing.push_back(texts::kBalanceTableName);
  if (!journal) missing.push_back(texts::kJournalName);
  if (!aux_balance) missing.push_back(texts::kAuxBalanceName);
  if (!aux_detail) missing.push_back(texts::kAuxDetailName);
  if (!missing.empty()) throw DisplayError(missing_tables_text(missing));
}

// The embedded template goes through a file because the workbook is read from a path. Afterwards
// template_book_ serves only as a source of sheets to copy.
void Run::load_template() {
  const auto bytes = template_for_style(style_);
  if (!bytes) throw DisplayError(std::string(texts::kNoTemplate), "no template for " + style_);

  const std::filesystem::path directory =
      options_.temp_directory.empty() ? user_files::working_folder() : options_.temp_directory;
  const std::filesystem::path path = directory / kTemplateFileName;
  try {
    // Written to a new file and renamed into place: a link planted under
    // this name is replaced, never written through.
    user_files::replace_file(path, {reinterpret_cast<const char*>(bytes->data()), bytes->size()});
  } catch (const std::system_error& error) {
    throw DisplayError(std::string(texts::kTemplateCreateFailed), error.what());
  }
  template_book_ = ooxml::Workbook::read_file(path);
}

void Run::add_error_rows(std::string_view sheet_name, const ErrorRows& rows,
                         std::string_view short_end, std::string_view long_end) {
  if (rows.empty()) return;
  const std::string prefix = fmt::format(fmt::runtime(texts::kErrorRowsPrefix), sheet_name);
  // Three rows still take the short ending, four take the long one.
  summary_ += error_rows_text(prefix, rows, rows.size() < 4 ? short_end : long_end);
}

void Run::write_balance() {
  if (!access_.balance()) throw DisplayError(std::string(texts::kNoBalanceTable));
  ooxml::Worksheet sheet = template_book_->copy_sheet(kBalanceSheetName);
  const ErrorRows errors = write_balance_sheet(sheet, style_, *access_.balance());
  // Reads the sheet after it has been filled and before it is moved into base_. The lookups thus
  // see the header rows and data that file 1 will hold.
  balance_lookup_ = BalanceLookup(sheet);
  // The balance sheet lands in file 1, because base_ carries it into the first group that is
  // saved.
  balance_link_ = balance_lookup_.external_book(names_.file_name(1));
  base_.append_sheet(std::move(sheet));
  progress(texts::kBalanceDone);
  add_error_rows(kBalanceSheetName, errors, texts::kErrorRowsEnd, texts::kErrorRowsEnd);
}

// Writes sheets 1 to sheet_count in groups of one file each. With 5 sheets and 2 per file the
// groups are 1-2, 3-4 and 5. The first two are saved, and the third becomes base_ unless
// last_group_saved is set, so the first sheets of the next series join it in the same file.
void Run::write_series(const SheetSeries& series, const SheetRows& rows,
                       std::size_t sheet_count, const SheetFiller& fill) {
  // Tested before any sheet is built, so a series that is too long fails without starting a save
  // of its own.
  if (sheet_count > kMaxSheetNumber) {
    throw DisplayError(fmt::format(fmt::runtime(texts::kTooManySheets), series.table_name,
                                   sheet_count, kMaxSheetNumber));
  }
  const std::size_t per_file = std::max<std::size_t>(series.sheets_per_file, 1);
  for (std::size_t first = 1; first <= sheet_count; first += per_file) {
    ooxml::Workbook working = base_;
    // Only the first group continues the workbook left by the previous series. Later groups must
    // not repeat its sheets.
    if (first > 1) working.remove_all_sheets();
    // File 1 holds the balance sheet; every later file links to it.
    LookupTarget target = LookupTarget::same_workbook(&balance_lookup_);
    // Asks for the sheet itself instead of testing the group number, because a workbook handed
    // over by the previous series may already lack the balance sheet.
    if (!working.has_sheet(kBalanceSheetName)) {
      // Such a workbook may also carry the link already, and it must not get a second one.
      if (working.external_book_count() == 0) working.add_external_book(balance_link_);
      target = LookupTarget::linked(1, &balance_lookup_);
    }
    const std::size_t last = std::min(first + per_file - 1, sheet_count);
    for (std::size_t s = first; s <= last; ++s) {
      const std::string name = fmt::format("{}{}", series.name_prefix, s);
      progress(fmt::format(fmt::runtime(texts::kGeneratingSheet), name));
      ooxml::Worksheet sheet = template_book_->copy_sheet(series.template_sheet);
      // The template sheet may already bear the wanted name, in which case nothing needs renaming.
      if (sheet.name() != name) sheet.rename(name);
      // Sheet numbers run on across files, so the slice depends on `s` alone: at 100 rows a sheet,
      // sheet 3 starts at row index 200.
      const RowSlice slice{rows, (s - 1) * options_.rows_per_sheet, options_.rows_per_sheet};
      const ErrorRows errors = fill(sheet, static_cast<std::uint32_t>(s), slice, target);
      progress(fmt::format(fmt::runtime(texts::kSheetDone), name));
      add_error_rows(name, errors, series.short_end, series.long_end);
      working.append_sheet(std::move(sheet));
    }
    // base_ is replaced only at the last group, since the groups before it still copy from it.
    if (last == sheet_count && !series.last_group_saved) {
      base_ = std::move(working);
    } else {
      start_save(std::move(working));
    }
  }
}

void Run::start_save(ooxml::Workbook book) {
  // One save at a time beside the sheets being filled: saves falling behind
  // would otherwise hold several files' workbooks in memory at once.
  for (auto& pending : pending_) pending.outcome.wait();
  const std::size_t number = ++file_counter_;
  // The lambda owns the workbook, paths and options it uses, so the save doesn't touch the run's
  // members while the next sheets are filled.
  auto outcome = save_in_background([book = std::move(book), path = names_.file_path(number),
                                     name = names_.file_name(number), directory = names_.directory,
                                     save = options_.save] {
    return save_output(book, path, name, directory, save);
  });
  pending_.push_back({number, std::move(outcome)});
}

void Run::execute() {
  progress(texts::kCheckingCompleteness);
  check_completeness();
  // Has to come before the first release, as it compares all the tables with each other.
  run_checks();
  progress(texts::kGeneratingBalance);
  load_template();
  write_balance();
  // From here on balance_lookup_ answers for the balance table.
  access_.release_balance();

  progress(texts::kPreparingJournal);
  // Noted now because the auxiliary balances are released before the end of the run.
  const bool with_aux = !access_.aux_balances().empty();
  // The voucher lines are read where the store keeps them, so the journal
  // cell stays held until the last use of them (the detail match).
  MergedJournal journal = merge_journal(access_.journals());
  if (with_aux) (void)journal.comparisons();
  write_series({kVoucherSheetName, kVoucherSheetPrefix, texts::kJournalName,
                options_.voucher_sheets_per_file, texts::kErrorRowsEnd, texts::kErrorRowsEnd, false},
               journal.lines(), sheet_count_for(journal.row_count()),
               [this](ooxml::Worksheet& sheet, std::uint32_t s, const RowSlice& rows, const LookupTarget& target) {
                 return write_voucher_sheet(sheet, s, rows, target, options_.rows_per_sheet);
               });

  if (with_aux) {
    progress(texts::kPreparingAuxBalance);
    table::Table balances = stack_map(access_.aux_balances());
    // Only a stack of two or more tables is reduced to leaf accounts; a single table is written as
    // it is.
    if (access_.aux_balances().size() >= 2) balances = keep_leaf_accounts(balances);
    write_series({kAuxBalanceSheetName, kAuxBalanceSheetPrefix, texts::kAuxBalanceName,
                  options_.auxiliary_sheets_per_file, texts::kErrorRowsShortEnd,
                  texts::kErrorRowsEnd, false},
                 balances, sheet_count_for(balances.row_count()),
                 [this](ooxml::Worksheet& sheet, std::uint32_t, const RowSlice& rows, const LookupTarget& target) {
                   return write_auxiliary_sheet(sheet, style_, rows, target);
                 });
    // Frees the stacked table before the detail match builds the next large one.
    balances = {};
    access_.release_aux_balances();

    progress(texts::kPreparingAuxDetail);
    MatchedDetail detail = match_aux_detail(access_.aux_details(), journal);
    // The merged journal reads its lines from the store, so it must go before the store's journals
    // do.
    journal = {};
    access_.release_journals();
    access_.release_aux_details();
    if (detail.count_changed) {
      progress(texts::kAuxDetailUnmatched);
      summary_ += texts::kAuxDetailUnmatchedSummary;
    }
    // Counted from the lines before the match, but never too few for the
    // matched lines: a match that repeats lines must not push any off the
    // last sheet.
    const std::size_t count = std::max(sheet_count_for(detail.stacked_rows),
                                       (detail.lines.row_count() + options_.rows_per_sheet - 1) /
                                           options_.rows_per_sheet);
    // With 100 rows a sheet, 250 stacked lines ask for 3 sheets; if the match yields 340 lines,
    // the count rises to 4. This is the last series, so its final group is saved instead of being
    // left in base_.
    write_series({kAuxDetailSheetName, kAuxDetailSheetPrefix, texts::kAuxDetailName,
                  options_.auxiliary_sheets_per_file, texts::kErrorRowsShortEnd,
                  texts::kErrorRowsShortEnd, true},
                 detail.lines, count,
                 [this](ooxml::Worksheet& sheet, std::uint32_t s, const RowSlice& rows, const LookupTarget& target) {
                   return write_subsidiary_sheet(sheet, s, rows, target, options_.rows_per_sheet);
                 });
  } else {
    journal = {};
    access_.release_journals();
    // Without auxiliary data the two sheets are still added, as unfilled copies of the template,
    // to the workbook holding the last voucher sheets.
    base_.append_sheet(template_book_->copy_sheet(kAuxBalanceSheetName));
    base_.append_sheet(template_book_->copy_sheet(kAuxDetailSheetName));
    const std::size_t number = ++file_counter_;
    // Nothing is left to fill meanwhile, so this save runs on the current thread.
    final_save_failure_ = save_output(base_, names_.file_path(number), names_.file_name(number),
                                      names_.directory, options_.save);
  }
  // Frees the workbooks before finish waits for the saves.
  base_ = ooxml::Workbook();
  template_book_.reset();
  finish();
}

// On the cleaned tables, while the run still holds them all.
void Run::run_checks() {
  checks::CheckInput input =
      checks::make_check_input(style_, access_.balance(), access_.journals(), access_.aux_balances(),
                               access_.aux_details(), access_.row_accounts());
  checks_ = checks::run_checks(input);
  accounts_ = std::move(input.accounts);
}

std::string utc_now() {
  const std::time_t now = std::time(nullptr);
  std::tm parts{};
  gmtime_r(&now, &parts);
  // tm_year counts from 1900 and tm_mon from 0, so 124 and 3 are printed as 2024 and 04.
  return fmt::format("{:04}-{:02}-{:02} {:02}:{:02}:{:02}", parts.tm_year + 1900, parts.tm_mon + 1,
                     parts.tm_mday, parts.tm_hour, parts.tm_min, parts.tm_sec);
}

// Writes the report beside the outputs and sends the Checks event. A report
// that cannot be written is said in the event; the outputs stay valid.
void Run::report_checks(std::size_t files) {
  const checks::CheckCounts counts = checks::count_statuses(checks_);
  std::string title;
  // The most serious kind present sets the title: one failure beside three warnings gives the
  // failure title with the count 1.
  if (counts.failed > 0) {
    title = fmt::format(fmt::runtime(texts::kChecksFailedTitle), counts.failed);
  } else if (counts.warnings > 0) {
    title = fmt::format(fmt::runtime(texts::kChecksWarnedTitle), counts.warnings);
  } else if (counts.not_checked > 0) {
    // A check that compared nothing is no pass: the title must not say all passed.
    title = fmt::format(fmt::runtime(texts::kChecksNotCheckedTitle), counts.not_checked);
  } else {
    title = texts::kChecksPassedTitle;
  }
  Json outputs = Json::array();
  std::vector<std::string> output_names;
  // finish calls this only when every save succeeded, so each number up to `files` stands for a
  // written file.
  for (std::size_t number = 1; number <= files; ++number) {
    outputs.push_back(common::utf8_of(names_.file_path(number)));
    output_names.push_back(names_.file_name(number));
  }
  const std::filesystem::path report = names_.directory / common::path_from_utf8(checks::report_file_name(names_.stem));
  // Both start as null and one of them is filled below, so the receiver can tell a written report
  // from a failed one.
  Json report_path = nullptr;
  Json report_error = nullptr;
  try {
    // The content points at the run's checks and accounts, which stay in place while the page is
    // built.
    checks::ReportContent content{title, utc_now(), output_names, &checks_, &accounts_};
    checks::write_report(report, checks::html_report(content));
    report_path = common::utf8_of(report);
  } catch (const std::exception& error) {
    common::log_error(fmt::format("generation: the check report was not written: {}", error.what()));
    report_error = fmt::format(fmt::runtime(texts::kReportNotWritten), common::utf8_of(report));
  }
  const Json event{{"title", title},
                   {"counts",
                    {{"passed", counts.passed},
                     {"warnings", counts.warnings},
                     {"failed", counts.failed},
                     {"not_checked", counts.not_checked}}},
                   {"checks", checks::checks_json(checks_)},
                   {"rows", checks::rows_json(accounts_)},
                   {"outputs", std::move(outputs)},
                   {"report", std::move(report_path)},
                   {"report_error", std::move(report_error)}};
  report_(RunEvent::Checks, event.dump());
}

// Collects the saves in file order, then reports the checks and the end of the run. Any failed
// save ends it before the check report is written.
void Run::finish() {
  const std::size_t total = file_counter_;
  std::optional<std::string> failure;
  for (std::size_t i = 0; i < pending_.size(); ++i) {
    PendingSave& pending = pending_[i];
    progress(fmt::format(fmt::runtime(texts::kSavingFile), names_.stem, pending.number, total));
    SaveOutcome outcome = pending.outcome.get();
    if (outcome) {
      // Only the first failure is kept, but the loop goes on so the remaining files are waited for
      // and reported as saved.
      if (!failure) failure = std::move(outcome);
      continue;
    }
    progress(fmt::format(fmt::runtime(texts::kFileSaved), names_.stem, pending.number, total));
  }
  // The direct save has the highest file number, so its failure counts only when no earlier file
  // failed.
  if (!failure) failure = std::move(final_save_failure_);
  // A file that could not be written is a failure, not a finished run; the
  // files that were written stay.
  if (failure) throw DisplayError(*failure);

  report_checks(total);
  progress(fmt::format(fmt::runtime(texts::kAllFilesSaved), total));
  if (options_.final_pause.count() > 0) std::this_thread::sleep_for(options_.final_pause);
  // Files of an earlier run that wrote more would match the finish text's
  // pattern; they are named, never silently taken for this run's.
  std::string stale;
  // After a run of 3 files, a leftover fourth file from a longer run is listed here.
  for (const auto& file : names_.files_above(total)) {
    stale += stale.empty() ? "" : texts::kFileJoin;
    stale += common::utf8_of(file.filename());
  }
  if (!stale.empty()) stale = fmt::format(fmt::runtime(texts::kStaleFiles), stale);
  // Marked error rows don't stop the run; they only change the closing event and its text.
  if (!summary_.empty()) {
    report_(RunEvent::WarningFinish, fmt::format(fmt::runtime(texts::kFinishedWithErrors), summary_) + stale);
  } else {
    report_(RunEvent::CleanFinish,
            fmt::format(fmt::runtime(texts::kFinishedCleanly), names_.stem, names_.extension) + stale);
  }
}

}  // namespace

void run_generation(store::GenerationAccess access, std::string_view balance_style,
                    std::string_view file_path, const RunReporter& report,
                    const RunOptions& options) {
  std::optional<std::string> failure;
  {
    // The inner block ends the run's life before the function returns, so saves already started
    // are finished by then, even after a failure.
    Run run(std::move(access), balance_style, file_path, report, options);
    try {
      run.execute();
    } catch (const DisplayError& error) {
      // The detail goes to the log only; the reporter receives the text meant for the user.
      if (!error.detail().empty()) common::log_error("generation: " + error.detail());
      failure = error.what();
    } catch (const std::exception& error) {
      common::log_error(std::string("generation: unexpected failure: ") + error.what());
      failure = std::string(texts::kRunFailedUnexpectedly);
    }
    if (failure) {
      // The reporter may throw as well, perhaps for the second time, so its failure is only
      // logged.
      try {
        report(RunEvent::Error, *failure);
      } catch (const std::exception& error) {
        common::log_error(std::string("generation: reporting the failure failed: ") + error.what());
      }
    }
  }
}

}  // namespace tabrivo::generation
