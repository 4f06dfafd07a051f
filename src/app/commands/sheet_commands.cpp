// The sheet exchange of the mapping pages: a page opens a sheet into the
// back end's sheet cache, reads windows of its rows, and either lets go of
// it or confirms its mapping, which the back end checks, derives and cleans
// with the same functions as `tabrivo convert`.
#include <fmt/format.h>

#include <algorithm>

#include "app/command_names.h"
#include "app/commands/cleaning_kinds.h"
#include "common/row_account.h"
#include "app/commands/commands.h"
#include "app/commands/worker_identity.h"
#include "common/display_error.h"
#include "common/json_document.h"
#include "intake/intake_texts.h"
#include "intake/sheet_reader.h"
#include "mapping/column_mapping.h"
#include "mapping/derived_cells.h"
#include "mapping/mapping_checks.h"
#include "mapping/mapping_texts.h"
#include "mapping/page_mapping.h"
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

// The whole sheet (or only its first row) as a parsed SheetGrid, once the
// read is complete.
std::shared_ptr<const common::JsonDocument> grid_document(const sheets::CachedSheet& sheet, bool first_row_only) {
  const std::string grid = sheet.with_complete([first_row_only](const intake::ReadSheet& read) {
    if (!first_row_only) return intake::write_sheet_grid_json(read.cells, read.layout, read.date1904);
    std::string row = "[";
    intake::append_grid_rows(row, read.cells, read.layout, read.date1904, 0, 1);
    return row + "]";
  });
  return common::JsonDocument::parse(grid);
}

// The sheet row of the grid's first row (a used range may start below row
// 1), once the read is complete.
std::uint32_t first_sheet_row(const sheets::CachedSheet& sheet) {
  return sheet.with_complete([](const intake::ReadSheet& read) { return read.layout.first_row + 1; });
}

simdjson::dom::array grid_of(const common::JsonDocument& document) {
  return document.root().get_array().value_unsafe();
}

// What check_mapping and confirm_mapping both read from their arguments.
struct PageConfirmation {
  std::shared_ptr<sheets::CachedSheet> sheet;
  mapping::MappingPage page;
  std::string balance_style;
  Json mapping;
};

PageConfirmation read_confirmation(const Arguments& arguments, const CommandContext& context) {
  const std::string sheet_type = arguments.string("sheetType");
  const auto page = mapping::page_for_sheet_type(sheet_type);
  if (!page) throw ArgumentError(fmt::format("command {}: unknown sheetType '{}'", arguments.command(), sheet_type));
  return {context.sheets.find(arguments.string("handle")), *page, arguments.string("balanceStyle"),
          mapping::mapping_of_page(arguments.json("columns"), arguments.json("clearing"),
                                   arguments.json("borrowing"), arguments.boolean("checkbox"))};
}

Json check_reply(const PageConfirmation& confirmation) {
  // Only the balance page looks at the rows (for repeated account codes);
  // the others need the first row to count the columns.
  const bool whole = confirmation.page == mapping::MappingPage::Balance;
  const auto document = grid_document(*confirmation.sheet, !whole);
  const auto grid = grid_of(*document);
  const auto applied = mapping::apply_mapping(confirmation.mapping, grid);
  const auto check = mapping::check_mapping(confirmation.page, confirmation.balance_style, applied.titles);
  if (!check.passed()) return Json{{"ok", false}, {"messages", check.messages}, {"red", check.red_columns}};
  if (mapping::lacks_directions(confirmation.page, applied.titles, applied.derivation)) {
    return Json{{"ok", false},
                {"messages", {mapping::texts::kNoDirection}},
                {"red", Json::array()},
                {"highlightCheckbox", true}};
  }
  return Json{{"ok", true}, {"askRepeatedCodes", whole && mapping::has_repeated_codes(applied, grid)}};
}

// The cleaning command's arguments, made from the cached sheet as
// `tabrivo convert` makes them from a read grid.
std::string confirmed_cleaning_arguments(const PageConfirmation& confirmation, std::string_view file_path) {
  const auto document = grid_document(*confirmation.sheet, false);
  const auto grid = grid_of(*document);
  const auto applied = mapping::apply_mapping(confirmation.mapping, grid);
  const auto check = mapping::check_mapping(confirmation.page, confirmation.balance_style, applied.titles);
  if (!check.passed()) throw common::DisplayError(mapping::check_message(check, applied));
  return mapping::cleaning_arguments(applied, confirmation.page, grid, confirmation.balance_style, file_path,
                                     confirmation.sheet->sheet());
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

  table.add(std::string(names::kCheckMapping), Runs::Task,
            [](const Arguments& arguments, const CommandContext& context) {
              return BoundCommand{[confirmation = read_confirmation(arguments, context)] {
                return check_reply(confirmation);
              }};
            });

  table.add(std::string(names::kConfirmMapping), Runs::EventLoop,
            [](const Arguments& arguments, const CommandContext& context) {
              auto confirmation = read_confirmation(arguments, context);
              const std::string file_path = arguments.string("filePath");
              const CleaningKind kind = *cleaning_kind_for(arguments.string("sheetType"));
              if (names_old_conversion(arguments, context.store.conversion())) return nothing_to_do();

              // Claimed in call order, as the cleaning commands claim theirs.
              // The table belongs to the workbook's sheet the handle was read from.
              store::SourceSheet source{file_path, confirmation.sheet->sheet()};
              common::RowAccount account;
              account.file = source.path;
              account.sheet = source.sheet;
              account.sheet_type = kind.sheet_type;
              account.mapping = confirmation.mapping.dump();
              store::CleaningTicket ticket =
                  context.store.issue_ticket(kind.slot, kind.slot == store::Slot::Balance ? store::SourceSheet() : source);
              const std::uint64_t conversion = ticket.conversion;
              auto work = [confirmation = std::move(confirmation), file_path, kind, ticket = std::move(ticket),
                           account = std::move(account), &store = context.store,
                           &cache = context.sheets](EventSink& events) mutable {
                const auto document = common::JsonDocument::parse(confirmed_cleaning_arguments(confirmation, file_path));
                const auto request_members = document->root().get_object().value_unsafe();
                const cleaning::CleaningRequest request{
                    request_members["data"].get_array().value_unsafe(),
                    request_members["columns"].get_array().value_unsafe(),
                    request_members["clearing"].get_object().value_unsafe(),
                    std::string(request_members["selectType"].get_string().value_unsafe())};
                account.first_sheet_row = first_sheet_row(*confirmation.sheet);
                clean_and_store(kind, request, std::move(account), ticket, store, events);
                // The cleaning has its table; the sheet is no longer needed.
                cache.release(confirmation.sheet->handle());
              };
              return BoundCommand{[] { return Json(); },
                                  identified_job(arguments, context, std::string(kind.error_event),
                                                 std::move(work), conversion)};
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
