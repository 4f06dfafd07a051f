// The four cleanings as the commands run them: which cleaning, where its
// table goes and which events tell the page. The cleaning commands and
// confirm_mapping both end through clean_and_store, so a table is stored and
// announced one way whichever command asked for it.
#pragma once

#include <optional>
#include <string_view>

#include "app/event_sink.h"
#include "cleaning/cleaning_request.h"
#include "store/conversion_store.h"

namespace tabrivo::app {

using CleanFn = table::Table (*)(const cleaning::CleaningRequest&);

struct CleaningKind {
  std::string_view command;
  std::string_view done_event;
  std::string_view error_event;
  CleanFn clean;
  store::Slot slot;  // all but the balance slot are keyed by the file path
};

// The cleaning of a sheet type (科目余额表, 序时账, ...); nothing for another text.
std::optional<CleaningKind> cleaning_kind_for(std::string_view sheet_type);

// Cleans, stores the table under the ticket and sends the done event while
// the cell is locked (also when a later cleaning superseded this one).
// A failure propagates: the worker sends it as kind.error_event.
void clean_and_store(const CleaningKind& kind, const cleaning::CleaningRequest& request,
                     const store::CleaningTicket& ticket, store::ConversionStore& store, EventSink& events);

}  // namespace tabrivo::app
