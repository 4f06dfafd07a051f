// The sheet exchange of the mapping pages: a page opens a sheet into the
// back end's sheet cache, reads windows of its rows, and either lets go of
// it or confirms its mapping, which the back end checks, derives and cleans
// with the same functions as `tabrivo convert`.
#include <fmt/format.h>

#include <algorithm>
#include <chrono>

#include "app/command_names.h"
#include "app/commands/automatic_mapping.h"
#include "app/commands/cleaning_kinds.h"
#include "app/commands/sheet_sample.h"
#include "common/row_account.h"
#include "app/commands/commands.h"
#include "app/commands/remembered_layouts.h"
#include "app/commands/worker_identity.h"
#include "common/display_error.h"
#include "common/json_document.h"
#include "intake/intake_texts.h"
#include "intake/row_sink.h"
#include "intake/sheet_reader.h"
#include "cleaning/balance_cleaning.h"
#include "cleaning/keyword_filter.h"
#include "mapping/column_mapping.h"
#include "intake/cell_rows.h"
#include "mapping/derived_cells.h"
#include "mapping/derived_rows.h"
#include "mapping/direction_preview.h"
#include "mapping/mapping_checks.h"
#include "mapping/mapping_texts.h"
#include "mapping/page_mapping.h"
#include "mapping/sheet_steps.h"
#include "recognition/recognition_texts.h"
#include "sheets/sheet_cache.h"
#include "store/conversion_store.h"
#include "templates/layout_memory.h"

namespace tabrivo::app {
namespace {

// Rows the page gets with sheet_opened: enough to fill a screen and to
// recognise the header rows.
constexpr std::size_t kHeadRows = 500;
// How far above a preview window a fillDown looks for the value it carries
// down: a voucher's lines rarely run longer, and the window stays cheap.
constexpr std::size_t kFillDownLookBack = 2000;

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

// Tells the page of the rows as the reader hands them over: the head as
// soon as there are enough rows to fill a screen and find the header rows,
// then now and then how far the read is.
class AnnouncingSink : public intake::RowSink {
 public:
  AnnouncingSink(sheets::CachedSheet& sheet, EventSink& events) : sheet_(sheet), events_(events) {}

  std::unique_lock<std::mutex> hold_cells() override { return sheet_.hold_cells(); }
  void begins(bool date1904) override { sheet_.begins(date1904); }
  void reading_ends() override { sheet_.reading_ends(); }
  bool wanted() const override { return sheet_.wanted(); }

  void rows_read(const intake::SheetCells& so_far) override {
    sheet_.rows_read(so_far);
    const auto progress = sheet_.progress();
    if (!announced_) {
      if (progress.rows >= kHeadRows) announce_head(progress);
      return;
    }
    const auto now = std::chrono::steady_clock::now();
    if (now - last_progress_ < kProgressInterval) return;
    last_progress_ = now;
    announce_progress(events_, sheet_);
  }

  // The read is complete: the head unless it went already, again when the
  // whole sheet starts elsewhere than the rows shown so far did, and the end.
  void finished() {
    const auto progress = sheet_.progress();
    if (!announced_ || progress.first_row != announced_origin_.first_row ||
        progress.first_column != announced_origin_.first_column) {
      announce_head(progress);
    }
    announce_progress(events_, sheet_);
  }

 private:
  static constexpr std::chrono::milliseconds kProgressInterval{250};

  void announce_head(const sheets::SheetProgress& progress) {
    announce_opened(events_, sheet_);
    announced_ = true;
    announced_origin_ = progress;
    last_progress_ = std::chrono::steady_clock::now();
  }

  sheets::CachedSheet& sheet_;
  EventSink& events_;
  bool announced_ = false;
  sheets::SheetProgress announced_origin_;
  std::chrono::steady_clock::time_point last_progress_;
};

// The whole sheet as a parsed SheetGrid, once the read is complete: what
// the steps read.
std::shared_ptr<const common::JsonDocument> grid_document(const sheets::CachedSheet& sheet) {
  return common::JsonDocument::parse(sheet.with_complete([](const intake::ReadSheet& read) {
    return intake::write_sheet_grid_json(read.cells, read.layout, read.date1904);
  }));
}

// The cached cells as rows, once the read is complete; they hold the sheet
// even if its handle is let go meanwhile.
std::shared_ptr<const common::GridRows> cached_rows(const sheets::CachedSheet& sheet) {
  struct HeldRows {
    explicit HeldRows(std::shared_ptr<const intake::ReadSheet> held)
        : read(std::move(held)), rows(read->cells, read->layout, read->date1904) {}
    std::shared_ptr<const intake::ReadSheet> read;
    intake::CellRows rows;
  };
  auto held = std::make_shared<const HeldRows>(sheet.complete_sheet());
  return std::shared_ptr<const common::GridRows>(held, &held->rows);
}

// The sheet row of the grid's first row (a used range may start below row
// 1), once the read is complete.
std::uint32_t first_sheet_row(const sheets::CachedSheet& sheet) {
  return sheet.with_complete([](const intake::ReadSheet& read) { return read.layout.first_row + 1; });
}

simdjson::dom::array grid_of(const common::JsonDocument& document) {
  return document.root().get_array().value_unsafe();
}

// What check_mapping, confirm_mapping and preview_steps read from their
// arguments. "steps" is the job file's member of the same name.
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
  // preview_steps sends no direction table.
  const bool has_directions = arguments.optional_array("borrowing").has_value();
  PageConfirmation confirmation{
      context.sheets.find(arguments.string("handle")), *page, arguments.string("balanceStyle"),
      mapping::mapping_of_page(arguments.json("columns"), arguments.json("clearing"),
                               has_directions ? arguments.json("borrowing") : Json(),
                               has_directions && arguments.boolean("checkbox"),
                               arguments.optional_json("direction_preset"),
                               arguments.optional_json("direction_overrides"))};
  if (arguments.optional_array("steps")) confirmation.mapping["steps"] = arguments.json("steps");
  return confirmation;
}

// A step the page's 数据整理 panel must change: the check replies with it,
// the confirmation sends it as its error event.
class StepRefusal : public common::DisplayError {
 public:
  using common::DisplayError::DisplayError;
};

std::vector<steps::Step> page_steps(const PageConfirmation& confirmation) {
  try {
    return mapping::read_mapping_steps(confirmation.mapping, confirmation.page, confirmation.balance_style);
  } catch (const steps::StepError& error) {
    throw StepRefusal(mapping::page_step_message(error, confirmation.mapping.at("steps")));
  }
}

// The sheet with the steps and the mapping applied, by the functions
// `tabrivo convert` uses. Without steps the cached cells are read as they
// are; the steps work on the sheet's SheetGrid.
mapping::PreparedGrid prepared_page_grid(const PageConfirmation& confirmation) {
  const auto steps = page_steps(confirmation);
  if (steps.empty()) return mapping::prepare_rows(cached_rows(*confirmation.sheet), confirmation.mapping);
  const auto document = grid_document(*confirmation.sheet);
  try {
    return mapping::prepare_grid(document, grid_of(*document), confirmation.mapping, steps, confirmation.page,
                                 confirmation.balance_style, first_sheet_row(*confirmation.sheet));
  } catch (const steps::StepError& error) {
    throw StepRefusal(mapping::page_step_message(error, confirmation.mapping.at("steps")));
  } catch (const common::DisplayError& error) {
    throw StepRefusal(error.what());
  }
}

Json refusal_reply(std::string message) {
  return Json{{"ok", false}, {"messages", {std::move(message)}}, {"red", Json::array()}};
}

Json check_reply(const PageConfirmation& confirmation) {
  const bool balance = confirmation.page == mapping::MappingPage::Balance;
  std::optional<mapping::PreparedGrid> prepared;
  try {
    prepared = prepared_page_grid(confirmation);
  } catch (const StepRefusal& refusal) {
    return refusal_reply(refusal.what());
  }
  const auto& applied = prepared->applied;
  const auto check = mapping::check_mapping(confirmation.page, confirmation.balance_style, applied.titles);
  if (!check.passed()) return Json{{"ok", false}, {"messages", check.messages}, {"red", check.red_columns}};
  if (mapping::lacks_directions(confirmation.page, applied.titles, applied.derivation)) {
    return Json{{"ok", false},
                {"messages", {mapping::texts::kNoDirection}},
                {"red", Json::array()},
                {"highlightCheckbox", true}};
  }
  Json reply{{"ok", true}, {"askRepeatedCodes", balance && mapping::has_repeated_codes(applied, *prepared->rows)}};
  // Lines without date or voucher number: the page asks once whether to
  // add the fillDown step for these columns (the same finding stops
  // `tabrivo convert`).
  if (confirmation.page == mapping::MappingPage::Journal) {
    if (const auto blank = mapping::blank_voucher_fields(applied, *prepared->rows); blank.rows > 0) {
      reply["askFillDown"] = Json{{"rows", blank.rows},
                                  {"columns", blank.columns},
                                  {"text", fmt::format(fmt::runtime(mapping::texts::kAskFillDown), blank.rows)}};
    }
  }
  return reply;
}

// The confirmed sheet as its cleaning reads it: the prepared rows with the
// derived columns appended, read in place rather than written out as the
// cleaning command's JSON, and the small records beside them parsed.
struct ConfirmedRequest {
  mapping::PreparedGrid prepared;
  std::vector<mapping::DerivedColumn> derived;
  std::shared_ptr<const common::JsonDocument> records;
  cleaning::CleaningRequest request;
};

std::unique_ptr<ConfirmedRequest> confirmed_request(const PageConfirmation& confirmation,
                                                    mapping::PreparedGrid prepared) {
  auto confirmed = std::make_unique<ConfirmedRequest>();
  confirmed->prepared = std::move(prepared);
  const auto& applied = confirmed->prepared.applied;
  const auto check = mapping::check_mapping(confirmation.page, confirmation.balance_style, applied.titles);
  if (!check.passed()) throw common::DisplayError(mapping::check_message(check, applied));
  confirmed->derived =
      mapping::derive_cells(confirmation.page, applied.titles, *confirmed->prepared.rows, applied.derivation);
  confirmed->records = common::JsonDocument::parse(
      Json{{"columns", mapping::column_objects(applied, confirmed->derived)}, {"clearing", applied.clearing}}.dump());
  const auto records = confirmed->records->root().get_object().value_unsafe();
  // The derived rows view the prepared rows and the derived columns, which
  // live as long as `confirmed`.
  auto rows = std::make_shared<mapping::DerivedRows>(*confirmed->prepared.rows, confirmed->derived);
  confirmed->request = cleaning::CleaningRequest{std::move(rows), records["columns"].get_array().value_unsafe(),
                                                 records["clearing"].get_object().value_unsafe(),
                                                 confirmation.balance_style};
  return confirmed;
}

// Which previewed rows the keyword filter removes (a row a step drops
// already is not counted again): the cleaning's own filter on the column
// mapped to the parameters' column, after the steps.
std::vector<bool> keyword_filtered(const mapping::StepPreview& preview, const Json& mapping) {
  std::vector<bool> filtered(preview.dropped.size(), false);
  const std::string keywords = mapping.value("keywords", std::string());
  const std::string column_name = mapping.value("column_name", std::string());
  if (keywords.empty() || column_name.empty()) return filtered;
  std::vector<std::string> titles;
  for (const auto& column : mapping.value("columns_name", Json::array())) titles.push_back(column.value("title", ""));
  titles.insert(titles.end(), preview.added_fields.begin(), preview.added_fields.end());
  const auto found = std::find(titles.begin(), titles.end(), column_name);
  if (found == titles.end()) return filtered;
  const auto document = common::JsonDocument::parse(preview.rows_json);
  const common::JsonGridRows rows(grid_of(*document));
  const auto matched =
      cleaning::keyword_filtered_rows(rows, static_cast<std::size_t>(found - titles.begin()), keywords);
  for (std::size_t row = 0; row < filtered.size() && row < matched.size(); ++row) {
    filtered[row] = !preview.dropped[row] && matched[row];
  }
  return filtered;
}

// A window of rows after the steps, with the sheet row of each and whether a
// step drops it; a step the sheet refuses comes back as "error".
Json preview_reply(const PageConfirmation& confirmation, std::size_t first, std::size_t count) {
  const auto progress = confirmation.sheet->progress();
  std::string reply = fmt::format(R"({{"first":{},"rowsRead":{},"complete":{})", first, progress.rows,
                                  progress.complete);
  std::vector<steps::Step> steps;
  try {
    steps = page_steps(confirmation);
  } catch (const StepRefusal& refusal) {
    return Json::parse(reply + R"(,"error":)" + Json(std::string(refusal.what())).dump() + "}");
  }
  const bool fills_down = std::any_of(steps.begin(), steps.end(), [](const steps::Step& step) {
    return std::holds_alternative<steps::FillDown>(step.operation);
  });
  // The look-back shares the window's cell limit with the rows shown.
  const std::size_t most_rows = sheets::rows_per_window(progress.columns);
  count = std::min(count, most_rows);
  const std::size_t look_back = fills_down ? std::min({first, kFillDownLookBack, most_rows - count}) : 0;
  const std::size_t window_first = first - look_back;
  const auto window = confirmation.sheet->window(window_first, look_back + count);
  const auto document = common::JsonDocument::parse(window.rows_json);
  try {
    // Until the read is complete the bottom rows are not known yet.
    const auto preview =
        mapping::preview_steps(grid_of(*document), window_first, first,
                               window.progress.complete ? window.progress.rows : SIZE_MAX / 2,
                               confirmation.mapping, steps, window.progress.first_row);
    reply += R"(,"rows":)";
    reply += preview.rows_json;
    reply += R"(,"rowNumbers":)" + Json(preview.row_numbers).dump();
    reply += R"(,"dropped":)" + Json(preview.dropped).dump();
    reply += R"(,"filtered":)" + Json(keyword_filtered(preview, confirmation.mapping)).dump();
    reply += R"(,"addedFields":)" + Json(preview.added_fields).dump();
  } catch (const steps::StepError& error) {
    reply += R"(,"error":)" + Json(mapping::page_step_message(error, confirmation.mapping.at("steps"))).dump();
  } catch (const common::DisplayError& error) {
    reply += R"(,"error":)" + Json(std::string(error.what())).dump();
  }
  reply += '}';
  return Json::parse(reply);
}

// What the balance cleaning does to the derived directions: rows whose code
// is not shaped like one are dropped, and contra accounts take their side
// by name (in the cleaning's code order), so the list shows what the
// workbook will hold.
void apply_balance_cleaning(mapping::DirectionPreview& preview) {
  auto& accounts = preview.accounts;
  std::erase_if(accounts, [](const mapping::PreviewedAccount& account) {
    return !cleaning::detail::has_code_shape(account.code);
  });
  std::vector<std::size_t> order(accounts.size());
  for (std::size_t index = 0; index < order.size(); ++index) order[index] = index;
  std::stable_sort(order.begin(), order.end(),
                   [&accounts](std::size_t a, std::size_t b) { return accounts[a].code < accounts[b].code; });
  std::vector<std::string_view> codes;
  std::vector<std::string_view> names;
  for (const auto index : order) {
    codes.push_back(accounts[index].code);
    names.push_back(accounts[index].name);
  }
  const auto by_name = cleaning::contra_directions(codes, names);
  for (std::size_t position = 0; position < order.size(); ++position) {
    if (by_name[position].empty()) continue;
    auto& account = accounts[order[position]];
    account.direction = std::string(by_name[position]);
    account.source = mapping::DirectionSource::Name;
  }
}

// The direction each account of the kept rows gets, as the confirmation
// would derive it; a mapping the sheet refuses (a step, bad keywords) comes
// back as "error", so the page can say why the list is missing.
Json direction_preview_reply(const PageConfirmation& confirmation) {
  try {
    const auto prepared = prepared_page_grid(confirmation);
    const cleaning::KeywordFilter filter(prepared.applied.clearing.at("keywords").get<std::string>());
    const auto matches = [&filter](std::string_view text) { return filter.active() && filter.matches(text); };
    auto preview = mapping::preview_directions(prepared.applied, *prepared.rows, matches);
    if (confirmation.page == mapping::MappingPage::Balance) apply_balance_cleaning(preview);
    return mapping::direction_preview_json(preview);
  } catch (const common::DisplayError& error) {
    return Json{{"error", error.what()}};
  }
}

// trust_sheet's verdict on a sheet, sent as sheet_trusted before its
// cleaning starts (or instead of it): "remembered" or "recognised" (the
// cleaning follows), "unsure" with what the user must look at on the page,
// or "none" when the sheet was let go before it was read.
// The sheet is named in the verdict, so a page rebuilt meanwhile still
// knows which row it is for.
struct TrustedSheet {
  std::string path;
  std::string sheet;
  std::string sheet_type;
};

void announce_trust(EventSink& events, const TrustedSheet& sheet, std::string_view trust,
                    const std::vector<std::string>& unsure = {}) {
  events.emit(names::kSheetTrusted, Json{{"path", sheet.path},
                                         {"sheet", sheet.sheet},
                                         {"sheetType", sheet.sheet_type},
                                         {"trust", trust},
                                         {"unsure", unsure}}
                                        .dump());
}

// The mapping a page would apply to a sheet nobody opened, when it may be
// trusted unseen (automatic_mapping), cleaned and stored as confirm_mapping
// cleans a page's mapping; otherwise only the verdict.
void trust_read_sheet(const TrustedSheet& named, const std::shared_ptr<sheets::CachedSheet>& held,
                      const CleaningKind& kind, mapping::MappingPage page, const std::string& balance_style,
                      const store::CleaningTicket& ticket, store::ConversionStore& store, EventSink& events);

void trust_and_clean(const std::string& path, const std::string& sheet_name, const CleaningKind& kind,
                     mapping::MappingPage page, const std::string& balance_style, store::CleaningTicket ticket,
                     store::ConversionStore& store, sheets::SheetCache& cache, EventSink& events) {
  const TrustedSheet named{path, sheet_name, std::string(kind.sheet_type)};
  const auto held = cache.open(path, sheet_name);
  try {
    cache.complete(held, intake::read_sheet_cells(path, sheet_name, held.get()));
  } catch (const intake::ReadCancelled&) {
    // Opened on its page meanwhile: the page decides.
    announce_trust(events, named, "none");
    return;
  } catch (...) {
    cache.release(held->handle());
    throw;
  }
  // Whatever the verdict, the cells are not needed once it is made.
  struct Release {
    sheets::SheetCache& cache;
    std::string handle;
    ~Release() { cache.release(handle); }
  } release{cache, held->handle()};
  try {
    trust_read_sheet(named, held, kind, page, balance_style, ticket, store, events);
  } catch (const common::DisplayError&) {
    // A newer look at the same sheet (its type changed again) or its page
    // took the handle over: that one answers; this one is simply over.
    if (!held->closed()) throw;
    announce_trust(events, named, "none");
  }
}

void trust_read_sheet(const TrustedSheet& named, const std::shared_ptr<sheets::CachedSheet>& held,
                      const CleaningKind& kind, mapping::MappingPage page, const std::string& balance_style,
                      const store::CleaningTicket& ticket, store::ConversionStore& store, EventSink& events) {
  const std::string& path = named.path;
  const std::string& sheet_name = named.sheet;
  const std::string sheet_type(kind.sheet_type);
  const Json head = Json::parse(held->window(0, templates::LayoutLimits{}.head_rows).rows_json);
  auto found = automatic_mapping(page, sheet_type, balance_style, sample_of(*held).sample, head,
                                 fmt::format("{} ({})", path, sheet_name));
  if (found.header_only) {
    announce_trust(events, named, "unsure", {std::string(recognition::texts::kHeaderOnly)});
    return;
  }
  if (!found.trusted()) {
    announce_trust(events, named, "unsure", found.unsettled);
    return;
  }
  PageConfirmation confirmation{held, page, balance_style, std::move(found.mapping)};
  auto prepared = prepared_page_grid(confirmation);
  const auto& applied = prepared.applied;
  // What 确定 would stop at or ask about is for the user to see on the page.
  if (const auto check = mapping::check_mapping(page, balance_style, applied.titles); !check.passed()) {
    announce_trust(events, named, "unsure", {mapping::check_message(check, applied)});
    return;
  }
  if (mapping::lacks_directions(page, applied.titles, applied.derivation)) {
    announce_trust(events, named, "unsure", {std::string(mapping::texts::kNoDirection)});
    return;
  }
  if (page == mapping::MappingPage::Journal) {
    if (const auto blank = mapping::blank_voucher_fields(applied, *prepared.rows); blank.rows > 0) {
      announce_trust(events, named, "unsure", {fmt::format(fmt::runtime(mapping::texts::kAskFillDown), blank.rows)});
      return;
    }
  }
  common::RowAccount account;
  account.file = path;
  account.sheet = sheet_name;
  account.sheet_type = kind.sheet_type;
  account.mapping = confirmation.mapping.dump();
  account.first_sheet_row = first_sheet_row(*held);
  const auto confirmed = confirmed_request(confirmation, std::move(prepared));
  if (const auto& sheet_rows = confirmed->prepared.sheet_rows) {
    account.grid_rows = sheet_rows->first;
    account.sheet_rows_before_steps = sheet_rows->second;
  }
  // Announced only once nothing needs the handle any more: from here the
  // cleaning reads the rows it holds, and always ends with its own event.
  announce_trust(events, named, found.source == AutomaticMapping::Source::Remembered ? "remembered" : "recognised");
  clean_and_store(kind, confirmed->request, std::move(account), ticket, store, events);
  remember_confirmed_layout(*held, sheet_type, confirmation.mapping);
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
                AnnouncingSink announcing(*held, events);
                try {
                  cache.complete(held, intake::read_sheet_cells(path, sheet, &announcing));
                } catch (const intake::ReadCancelled&) {
                  // Released or replaced by a newer open: nobody waits for it.
                  return;
                } catch (...) {
                  cache.release(held->handle());
                  throw;
                }
                // Cleared or released when the last row was read: nobody is left to use it.
                if (store.conversion() != conversion || held->closed()) {
                  cache.release(held->handle());
                  return;
                }
                announcing.finished();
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
              const auto count = arguments.count("count");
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

  table.add(std::string(names::kPreviewSteps), Runs::Task,
            [](const Arguments& arguments, const CommandContext& context) {
              const auto first = arguments.count("first");
              const auto count = arguments.count("count");
              return BoundCommand{[confirmation = read_confirmation(arguments, context), first, count] {
                return preview_reply(confirmation, first, count);
              }};
            });

  table.add(std::string(names::kPreviewDirections), Runs::Task,
            [](const Arguments& arguments, const CommandContext& context) {
              return BoundCommand{[confirmation = read_confirmation(arguments, context)] {
                return direction_preview_reply(confirmation);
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
              auto work = [confirmation = std::move(confirmation), kind, ticket = std::move(ticket),
                           account = std::move(account), &store = context.store,
                           &cache = context.sheets](EventSink& events) mutable {
                const auto confirmed = confirmed_request(confirmation, prepared_page_grid(confirmation));
                account.first_sheet_row = first_sheet_row(*confirmation.sheet);
                // Steps that reshaped the grid say where each row came from,
                // as the cleaning command reads it from "rowNumbers".
                if (const auto& sheet_rows = confirmed->prepared.sheet_rows) {
                  account.grid_rows = sheet_rows->first;
                  account.sheet_rows_before_steps = sheet_rows->second;
                }
                clean_and_store(kind, confirmed->request, std::move(account), ticket, store, events);
                // Only a mapping that cleaned is worth offering the next export of this layout.
                remember_confirmed_layout(*confirmation.sheet, std::string(kind.sheet_type), confirmation.mapping);
                // The cleaning has its table; the sheet is no longer needed.
                cache.release(confirmation.sheet->handle());
              };
              return BoundCommand{[] { return Json(); },
                                  identified_job(arguments, context, std::string(kind.error_event),
                                                 std::move(work), conversion)};
            });

  // The workflow page's look at a listed sheet nobody opened: read it,
  // decide whether its mapping may be trusted unseen, and if so clean it as
  // a confirmation would. Claims its place in call order, like confirm_mapping.
  table.add(std::string(names::kTrustSheet), Runs::EventLoop,
            [](const Arguments& arguments, const CommandContext& context) {
              const std::string sheet_type = arguments.string("sheetType");
              const auto page = mapping::page_for_sheet_type(sheet_type);
              const auto kind = cleaning_kind_for(sheet_type);
              if (!page || !kind) {
                throw ArgumentError(fmt::format("command {}: unknown sheetType '{}'", arguments.command(), sheet_type));
              }
              if (names_old_conversion(arguments, context.store.conversion())) return nothing_to_do();
              const std::string path = arguments.string("path");
              const std::string sheet = arguments.string("sheet");
              store::CleaningTicket ticket = context.store.issue_ticket(
                  kind->slot, kind->slot == store::Slot::Balance ? store::SourceSheet() : store::SourceSheet{path, sheet});
              const std::uint64_t conversion = ticket.conversion;
              auto work = [path, sheet, kind = *kind, page = *page, style = arguments.string("balanceStyle"),
                           ticket = std::move(ticket), &store = context.store,
                           &cache = context.sheets](EventSink& events) {
                trust_and_clean(path, sheet, kind, page, style, ticket, store, cache, events);
              };
              return BoundCommand{[] { return Json(); },
                                  identified_job(arguments, context, std::string(kind->error_event),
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
