// The sheet exchange of the mapping pages: a page opens a sheet into the
// back end's sheet cache, reads windows of its rows, and lets go of it.
#include <fmt/format.h>

#include <algorithm>

#include "app/command_names.h"
#include "app/commands/commands.h"
#include "app/commands/worker_identity.h"
#include "common/display_error.h"
#include "intake/intake_texts.h"
#include "intake/sheet_reader.h"
#include "sheets/sheet_cache.h"
#include "store/conversion_store.h"

namespace tabrivo::app {
namespace {

// Rows the page gets with sheet_opened: enough to fill a screen and to
// recognise the header rows.
constexpr std::size_t kHeadRows = 500;
// The most rows one get_sheet_rows answers with.
constexpr std::uint64_t kMaxWindowRows = 5000;

std::string progress_members(const sheets::SheetProgress& progress) {
  return fmt::format(R"("rows":{},"columns":{},"complete":{})", progress.rows, progress.columns,
                     progress.complete);
}

std::string handle_member(const sheets::CachedSheet& sheet) {
  return R"("handle":)" + Json(sheet.handle()).dump();
}

void announce_opened(EventSink& events, const sheets::CachedSheet& sheet) {
  auto head = sheet.window(0, kHeadRows);
  std::string payload = "{" + handle_member(sheet) + "," + progress_members(head.progress) + R"(,"head":)";
  payload += head.rows_json;
  payload += '}';
  events.emit(names::kSheetOpened, std::move(payload));
}

void announce_progress(EventSink& events, const sheets::CachedSheet& sheet) {
  events.emit(names::kSheetProgress, "{" + handle_member(sheet) + "," + progress_members(sheet.progress()) + "}");
}

}  // namespace

void register_sheet_commands(CommandTable& table) {
  table.add(std::string(names::kOpenSheet), Runs::EventLoop,
            [](const Arguments& arguments, const CommandContext& context) {
              auto work = [path = arguments.string("path"), sheet = arguments.string("sheet"),
                           sheet_type = arguments.string("sheetType"), &cache = context.sheets,
                           &store = context.store](EventSink& events) {
                if (data_event_for(sheet_type).empty()) {
                  throw common::DisplayError(std::string(intake::texts::kNoReadableFile),
                                             fmt::format("open_sheet: unknown sheet type '{}'", sheet_type));
                }
                const std::uint64_t conversion = store.conversion();
                const auto held = cache.open(path, sheet);
                try {
                  cache.complete(held, intake::read_sheet_cells(path, sheet));
                } catch (...) {
                  cache.release(held->handle());
                  throw;
                }
                // Cleared while it was read: nobody is left to use it.
                if (store.conversion() != conversion) {
                  cache.release(held->handle());
                  return;
                }
                announce_opened(events, *held);
                announce_progress(events, *held);
              };
              const std::uint64_t conversion = context.store.conversion();
              if (names_old_conversion(arguments, conversion)) return nothing_to_do();
              return BoundCommand{[] { return Json(); },
                                  identified_job(arguments, context, std::string(names::kReadExcelError),
                                                 std::move(work), conversion)};
            });

  table.add(std::string(names::kGetSheetRows), Runs::Task,
            [](const Arguments& arguments, const CommandContext& context) {
              const auto first = arguments.count("first");
              const auto count = std::min(arguments.count("count"), kMaxWindowRows);
              return BoundCommand{[sheet = context.sheets.find(arguments.string("handle")), first, count] {
                const auto window = sheet->window(first, count);
                std::string reply = fmt::format(R"({{"first":{},"rows":)", first);
                reply += window.rows_json;
                reply += fmt::format(R"(,"rowsRead":{},"complete":{}}})", window.progress.rows,
                                     window.progress.complete);
                return Json::parse(reply);
              }};
            });

  table.add(std::string(names::kReleaseSheet), Runs::EventLoop,
            [](const Arguments& arguments, const CommandContext& context) {
              return BoundCommand{[&cache = context.sheets, handle = arguments.string("handle")] {
                cache.release(handle);
                return Json();
              }};
            });
}

}  // namespace tabrivo::app
