#include "app/command_names.h"
#include "app/commands/cleaning_kinds.h"
#include "app/commands/commands.h"
#include "app/commands/worker_identity.h"
#include "common/domain_texts.h"

namespace tabrivo::app {
namespace {

constexpr CleaningKind kKinds[] = {
    {names::kCleaningBalance, names::kCleanedBalance, names::kBalanceError, &cleaning::run_balance_cleaning,
     store::Slot::Balance},
    {names::kCleaningChronological, names::kCleanedChronological, names::kChronologicalError,
     &cleaning::run_journal_cleaning, store::Slot::Journal},
    {names::kCleaningAuxiliary, names::kCleanedAuxiliary, names::kAuxiliaryError,
     &cleaning::run_aux_balance_cleaning, store::Slot::AuxBalance},
    {names::kCleaningSubsidiary, names::kCleanedSubsidiary, names::kSubsidiaryError,
     &cleaning::run_aux_detail_cleaning, store::Slot::AuxDetail},
};

void add_cleaning(CommandTable& table, CleaningKind kind) {
  table.add(std::string(kind.command), Runs::EventLoop,
            [kind](const Arguments& arguments, const CommandContext& context) {
              // Bad arguments reject the call before any worker starts.
              cleaning::CleaningRequest request{arguments.array("data"),
                                                arguments.array("columns"),
                                                arguments.object("clearing"),
                                                arguments.string("selectType")};
              std::string path;
              if (kind.slot != store::Slot::Balance) path = arguments.string("filePath");
              if (names_old_conversion(arguments, context.store.conversion())) return nothing_to_do();

              // Claimed now, in the order the calls came: the last cleaning
              // asked for a file is the one whose table stays.
              store::CleaningTicket ticket = context.store.issue_ticket(kind.slot, std::move(path));
              const std::uint64_t conversion = ticket.conversion;
              // The request views the parsed arguments in place; the worker
              // keeps the document alive until it is done.
              auto work = [kind, request = std::move(request), ticket = std::move(ticket),
                           document = arguments.document(),
                           &store = context.store](EventSink& events) {
                clean_and_store(kind, request, ticket, store, events);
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
                     const store::CleaningTicket& ticket, store::ConversionStore& store, EventSink& events) {
  table::Table cleaned = kind.clean(request);
  // The event goes out while the cell is locked, so a page that hears it
  // can rely on the table being stored.
  const auto announce = [&events, &kind] { emit_text(events, kind.done_event, ""); };
  const auto outcome = store.store(ticket, std::move(cleaned), announce);
  // A superseded cleaning still ends with its event, which releases the
  // page's marker; the newer cleaning's table stays.
  if (outcome == store::StoreOutcome::Superseded) announce();
}

void register_cleaning_commands(CommandTable& table) {
  for (const auto& kind : kKinds) add_cleaning(table, kind);
}

}  // namespace tabrivo::app
