#include "app/command_names.h"
#include "app/commands/commands.h"
#include "cleaning/cleaning_request.h"
#include "store/conversion_store.h"

namespace tabrivo::app {
namespace {

using CleanFn = table::Table (*)(const cleaning::CleaningRequest&);

// How one cleaning command ends: which cleaning, where its table goes and
// which events tell the page.
struct CleaningKind {
  std::string_view command;
  std::string_view done_event;
  std::string_view error_event;
  CleanFn clean;
  // Null for the balance slot, else the store map the file path keys.
  void (store::ConversionStore::*store_in_map)(std::string, table::Table,
                                               const store::ConversionStore::OnStored&);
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
              if (kind.store_in_map) path = arguments.string("filePath");

              // The request views the parsed arguments in place; the worker
              // keeps the document alive until it is done.
              auto work = [kind, request = std::move(request), path = std::move(path),
                           document = arguments.document(),
                           &store = context.store](EventSink& events) {
                table::Table cleaned = kind.clean(request);
                // The event goes out while the cell is locked, so a page that
                // hears it can rely on the table being stored.
                const auto announce = [&events, &kind] { emit_text(events, kind.done_event, ""); };
                if (kind.store_in_map) {
                  (store.*kind.store_in_map)(path, std::move(cleaned), announce);
                } else {
                  store.store_balance(std::move(cleaned), announce);
                }
              };
              return BoundCommand{[] { return Json(); },
                                  WorkerJob{std::string(kind.error_event), std::move(work)}};
            });
}

}  // namespace

void register_cleaning_commands(CommandTable& table) {
  add_cleaning(table, {names::kCleaningBalance, names::kCleanedBalance, names::kBalanceError,
                       &cleaning::run_balance_cleaning, nullptr});
  add_cleaning(table, {names::kCleaningChronological, names::kCleanedChronological,
                       names::kChronologicalError, &cleaning::run_journal_cleaning,
                       &store::ConversionStore::store_journal});
  add_cleaning(table, {names::kCleaningAuxiliary, names::kCleanedAuxiliary, names::kAuxiliaryError,
                       &cleaning::run_aux_balance_cleaning,
                       &store::ConversionStore::store_aux_balance});
  add_cleaning(table, {names::kCleaningSubsidiary, names::kCleanedSubsidiary,
                       names::kSubsidiaryError, &cleaning::run_aux_detail_cleaning,
                       &store::ConversionStore::store_aux_detail});
}

}  // namespace tabrivo::app
