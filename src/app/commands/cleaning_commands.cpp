#include "app/command_names.h"
#include "app/commands/cleaning_kinds.h"
#include "app/commands/commands.h"
#include "app/commands/source_sheet_argument.h"
#include "app/commands/worker_identity.h"
#include "common/domain_texts.h"

namespace tabrivo::app {
namespace {

constexpr CleaningKind kKinds[] = {
    {names::kCleaningBalance, names::kCleanedBalance, names::kBalanceError, &cleaning::run_balance_cleaning,
     store::Slot::Balance, domain::kSheetBalance},
    {names::kCleaningChronological, names::kCleanedChronological, names::kChronologicalError,
     &cleaning::run_journal_cleaning, store::Slot::Journal, domain::kSheetJournal},
    {names::kCleaningAuxiliary, names::kCleanedAuxiliary, names::kAuxiliaryError,
     &cleaning::run_aux_balance_cleaning, store::Slot::AuxBalance, domain::kSheetAuxBalance},
    {names::kCleaningSubsidiary, names::kCleanedSubsidiary, names::kSubsidiaryError,
     &cleaning::run_aux_detail_cleaning, store::Slot::AuxDetail, domain::kSheetAuxDetail},
};

// A caller that reshaped the grid with steps says which sheet row each grid
// row is ("rowNumbers") and how many rows the sheet had ("sheetRows"). A list
// that does not read is left out: the rows are then numbered as the grid's.
void read_grid_rows(const Arguments& arguments, common::RowAccount& account) {
  const auto numbers = arguments.optional_array("rowNumbers");
  if (!numbers) return;
  for (simdjson::dom::element number : *numbers) {
    // simdjson types small whole numbers as signed.
    std::int64_t row = 0;
    if (number.get_int64().get(row) || row <= 0 || row > INT32_MAX) {
      account.grid_rows.clear();
      return;
    }
    account.grid_rows.push_back(static_cast<std::uint32_t>(row));
  }
  account.sheet_rows_before_steps = arguments.optional_count("sheetRows").value_or(0);
}

// A caller whose grid starts below the sheet's row 1 says where ("firstRow",
// read_excel_file's sheet_first_row); the cleaning bounds it.
void read_first_row(const Arguments& arguments, common::RowAccount& account) {
  const auto first = arguments.optional_count("firstRow");
  if (first && *first >= 1 && *first <= INT32_MAX) account.first_sheet_row = static_cast<std::uint32_t>(*first);
}

void add_cleaning(CommandTable& table, CleaningKind kind) {
  table.add(std::string(kind.command), Runs::EventLoop,
            [kind](const Arguments& arguments, const CommandContext& context) {
              // Bad arguments reject the call before any worker starts.
              cleaning::CleaningRequest request{std::make_shared<common::JsonGridRows>(arguments.array("data")),
                                                arguments.array("columns"),
                                                arguments.object("clearing"),
                                                arguments.string("selectType")};
              store::SourceSheet source;
              if (kind.slot != store::Slot::Balance) source = source_sheet_argument(arguments, "filePath");
              // Names the source in the checks' examples and the row accounting.
              common::RowAccount account;
              account.file = kind.slot == store::Slot::Balance
                                 ? arguments.optional_string("filePath").value_or("")
                                 : source.path;
              account.sheet = arguments.optional_string("sheet").value_or("");
              account.sheet_type = kind.sheet_type;
              read_grid_rows(arguments, account);
              read_first_row(arguments, account);
              if (names_old_conversion(arguments, context.store.conversion())) return nothing_to_do();

              // Claimed now, in the order the calls came: the last cleaning
              // asked for a sheet is the one whose table stays.
              store::CleaningTicket ticket = context.store.issue_ticket(kind.slot, std::move(source));
              const std::uint64_t conversion = ticket.conversion;
              // The request views the parsed arguments in place; the worker
              // keeps the document alive until it is done.
              auto work = [kind, request = std::move(request), ticket = std::move(ticket),
                           account = std::move(account), document = arguments.document(),
                           &store = context.store](EventSink& events) mutable {
                clean_and_store(kind, request, std::move(account), ticket, store, events);
              };
              return BoundCommand{[] { return Json(); },
                                  identified_job(arguments, context, std::string(kind.error_event),
                                                 std::move(work), conversion)};
            });
}

}  // namespace

std::optional<CleaningKind> cleaning_kind_for(std::string_view sheet_type) {
  constexpr std::string_view kTypes[] = {domain::kSheetBalance, domain::kSheetJournal, domain::kSheetAuxBalance,
                                         domain::kSheetAuxDetail};
  for (std::size_t index = 0; index < std::size(kTypes); ++index) {
    if (kTypes[index] == sheet_type) return kKinds[index];
  }
  return std::nullopt;
}

void clean_and_store(const CleaningKind& kind, const cleaning::CleaningRequest& request,
                     common::RowAccount account, const store::CleaningTicket& ticket,
                     store::ConversionStore& store, EventSink& events) {
  table::Table cleaned = kind.clean(request, account);
  // The event goes out while the cell is locked, so a page that hears it
  // can rely on the table being stored.
  const auto announce = [&events, &kind] { emit_text(events, kind.done_event, ""); };
  const auto outcome = store.store(ticket, std::move(cleaned), std::move(account), announce);
  // A superseded cleaning still ends with its event, which releases the
  // page's marker; the newer cleaning's table stays.
  if (outcome == store::StoreOutcome::Superseded) announce();
}

void register_cleaning_commands(CommandTable& table) {
  for (const auto& kind : kKinds) add_cleaning(table, kind);
}

}  // namespace tabrivo::app
