/*
 * Connects three page commands to the intake and recognition code: scanning a folder, guessing its
 * balance style and reading one sheet. A folder scan first drops what the store and the sheet
 * cache hold, then returns its listing as the reply. A sheet read replies with null instead; its
 * grid travels as an event chosen by sheet type, and a failure goes out under the read error
 * event.
 */
#include <array>
#include <exception>
#include <thread>
#include <utility>

#include "app/command_names.h"
#include "app/commands/commands.h"
#include "app/commands/worker_identity.h"
#include "common/display_error.h"
#include "common/domain_texts.h"
#include "intake/folder_scan.h"
#include "intake/intake_texts.h"
#include "intake/sheet_reader.h"
#include "recognition/balance_style_guess.h"
#include "recognition/sheet_type_guess.h"
#include "sheets/sheet_cache.h"
#include "store/conversion_store.h"

namespace tabrivo::app {

std::string_view data_event_for(std::string_view sheet_type) {
  constexpr std::array<std::pair<std::string_view, std::string_view>, 4> kEvents = {{
      {domain::kSheetBalance, names::kBalanceData},
      {domain::kSheetJournal, names::kVoucherData},
      {domain::kSheetAuxBalance, names::kAuxiliaryData},
      {domain::kSheetAuxDetail, names::kSubsidiaryData},
  }};
  for (const auto& [type, event] : kEvents) {
    if (type == sheet_type) return event;
  }
  // The empty view means "no such type"; read_excel_file tests for it before sending the grid.
  return {};
}

namespace {

// The scan runs on a thread of its own, which the task waits for; each
// listed sheet gets the type it most likely is.
intake::ScanResult scan_on_worker_thread(const std::string& folder_path) {
  intake::ScanResult result;
  std::exception_ptr failure;
  std::thread worker([&] {
    try {
      result = intake::scan_folder(folder_path);
      recognition::suggest_sheet_types(result);
    } catch (...) {
      // An exception leaving a thread's function would end the program, so it is carried over to
      // the waiting task and rethrown there.
      failure = std::current_exception();
    }
  });
  // Must precede any look at failure or result: the worker writes both through references, without
  // a lock.
  worker.join();
  if (failure) std::rethrow_exception(failure);
  return result;
}

}  // namespace

void register_intake_commands(CommandTable& table) {
  table.add(std::string(names::kGetFileInfo), Runs::Task,
            [](const Arguments& arguments, const CommandContext& context) {
              return BoundCommand{[&store = context.store, &sheets = context.sheets,
                                   folder = arguments.string("folderPath")] {
                // Cleared before the scan, so a scan that fails still leaves the earlier
                // conversion's tables and open sheets gone.
                store.clear_all();
                sheets.release_all();
                return intake::scan_reply(scan_on_worker_thread(folder));
              }};
            });

  table.add(std::string(names::kSuggestBalanceStyle), Runs::Task,
            [](const Arguments& arguments, const CommandContext& /*context*/) {
              return BoundCommand{[folder = arguments.string("folderPath")] {
                const recognition::StyleGuess guess = recognition::suggest_balance_style(folder);
                return Json{{"style", guess.style}, {"file", guess.file}, {"why", guess.why}};
              }};
            });

  table.add(std::string(names::kReadExcelFile), Runs::EventLoop,
            [](const Arguments& arguments, const CommandContext& context) {
              auto work = [path = arguments.string("path"), sheet = arguments.string("sheet"),
                           sheet_type = arguments.string("sheetType"),
                           with_first_row = arguments.optional_boolean("withFirstRow").value_or(false)](EventSink& events) {
                // The workbook is read before the sheet type is looked at.
                std::uint32_t first_row = 1;
                std::string grid = intake::read_sheet_grid_json(path, sheet, &first_row);
                const std::string_view event = data_event_for(sheet_type);
                // An unknown sheet type is reported only after a successful read; if the read
                // throws, that error is the one sent.
                if (event.empty()) throw common::DisplayError(std::string(intake::texts::kNoReadableFile));
                // Sent ahead of the grid, so a listener knows the offset when the rows arrive.
                // Callers that do not ask for it get the data event alone.
                if (with_first_row) events.emit(names::kSheetFirstRow, Json{{"firstRow", first_row}}.dump());
                events.emit(event, std::move(grid));
              };
              // Taken once, so the staleness check and the job work with the same conversion
              // number.
              const std::uint64_t conversion = context.store.conversion();
              // A call naming an old conversion ends here, before a job exists, so its workbook is
              // not read.
              if (names_old_conversion(arguments, conversion)) return nothing_to_do();
              return BoundCommand{[] { return Json(); },
                                  identified_job(arguments, context, std::string(names::kReadExcelError),
                                                 std::move(work), conversion)};
            });
}

}  // namespace tabrivo::app
