// A generation run's events folded into the run record "{stem}-manifest.json",
// the same way for `tabrivo convert` and for the window: every event but the
// checks is a message of the run, the checks event gives the checks, the row
// accounting and the report, a finish event gives the outcome.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "batch/run_record.h"
#include "common/json.h"
#include "common/row_account.h"

namespace tabrivo::app {

// Folds one event of save_excel_file into `record`; `text` is the event's
// text, or the JSON object of the checks event. Returns that object parsed
// for the checks event, null for any other.
Json record_generation_event(batch::RunRecord& record, std::string_view event, const std::string& text);

// A record's inputs for a run started from the pages: the source sheets of
// the tables the run converted, each with the mapping the page confirmed.
std::vector<batch::RecordedInput> page_inputs(const std::vector<common::RowAccount>& accounts);

}  // namespace tabrivo::app
