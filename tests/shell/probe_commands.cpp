/*
 * Registers commands that let tests drive the command table and the event path from outside. Each
 * handler reads its arguments while binding and returns a BoundCommand with the function that
 * makes the reply; some add a WorkerJob that emits events or throws. The grid pair covers a round
 * trip: probe_grid emits a generated grid, and probe_grid_check takes the data back, generates the
 * grid again and compares the two.
 */
#include "probe_commands.h"

#include <fmt/format.h>

#include "app/event_sink.h"
#include "common/display_error.h"
#include "common/json_document.h"

namespace tabrivo::app::testing {
namespace {

// Reads a count and throws ArgumentError for anything but a non-negative integer, so -1, 3.0 and
// text are refused.
std::size_t size_member(const Arguments& arguments, std::string_view key) {
  const Json value = arguments.json(key);
  if (!value.is_number_integer() || value.get<std::int64_t>() < 0) throw ArgumentError(fmt::format("{}: {} must be a count", arguments.command(), key));
  return value.get<std::size_t>();
}

}  // namespace

// Builds the grid from row and column numbers alone, so the check can make the same text again
// from the size. Row 0 with three columns is ["科目0",1.25,null]; no rows give [].
std::string probe_grid_json(std::size_t rows, std::size_t columns) {
  std::string text = "[";
  for (std::size_t row_idx = 0; row_idx < rows; ++row_idx) {
    text += row_idx == 0 ? "[" : ",[";
    for (std::size_t col_idx = 0; col_idx < columns; ++col_idx) {
      if (col_idx > 0) text += ',';
      switch (col_idx % 4) {
        case 0: text += fmt::format("\"科目{}\"", row_idx); break;
        // Row 1, column 1 gives 1*3+1, so 4.25. A quarter is exact in binary, so parsing does not
        // change the value.
        case 1: text += fmt::format("{}.25", row_idx * 3 + col_idx); break;
        case 2: text += row_idx % 7 == 0 ? "null" : "true"; break;
        // Holds an escaped quote and an escaped line break, which have to survive the trip as
        // well.
        default: text += "\"行\\\"引号\\n换行\""; break;
      }
    }
    text += ']';
  }
  return text + ']';
}

void register_probe_commands(CommandTable& table) {
  table.add("probe_echo", Runs::EventLoop, [](const Arguments& arguments, const CommandContext&) {
    return BoundCommand{[value = arguments.json("value")] { return value; }};
  });
  table.add("probe_task_echo", Runs::Task, [](const Arguments& arguments, const CommandContext&) {
    return BoundCommand{[value = arguments.json("value")] { return value; }};
  });
  table.add("probe_emit", Runs::EventLoop, [](const Arguments& arguments, const CommandContext&) {
    // The arguments are read in the capture, so a bad count is refused before there is a job, and
    // the job owns its copies.
    WorkerJob job{"probe_error", [event = arguments.string("event"),
                                  count = size_member(arguments, "count")](EventSink& events) {
                    for (std::size_t index = 0; index < count; ++index) {
                      events.emit(event, std::to_string(index));
                    }
                  }};
    return BoundCommand{[] { return Json(); }, std::move(job)};
  });
  table.add("probe_fail", Runs::EventLoop, [](const Arguments& arguments, const CommandContext&) {
    WorkerJob job{"probe_error", [text = arguments.string("text")](EventSink&) {
                    // Thrown inside the job, not while binding, so the command itself still has
                    // its null reply.
                    throw common::DisplayError(text);
                  }};
    return BoundCommand{[] { return Json(); }, std::move(job)};
  });
  table.add("probe_grid", Runs::EventLoop, [](const Arguments& arguments, const CommandContext&) {
    WorkerJob job{"probe_error", [rows = size_member(arguments, "rows"),
                                  columns = size_member(arguments, "columns")](EventSink& events) {
                    events.emit("probe_grid", probe_grid_json(rows, columns));
                  }};
    return BoundCommand{[] { return Json(); }, std::move(job)};
  });
  table.add("probe_grid_check", Runs::Task, [](const Arguments& arguments, const CommandContext&) {
    const simdjson::dom::array data = arguments.array("data");
    // `data` only points into the parsed document, so the document is captured too and lives as
    // long as the function.
    return BoundCommand{[data, keep = arguments.document()] {
      std::size_t rows = 0;
      std::size_t columns = 0;
      for (simdjson::dom::element row : data) {
        simdjson::dom::array cells;
        // A nonzero error code means the row is not an array. The reply then gives the rows
        // counted before it and no columns.
        if (row.get_array().get(cells)) return Json{{"rows", rows}, {"matches", false}};
        // The first row sets the width; a later row of another width fails the comparison below.
        // Empty data counts as a 0 by 0 grid and matches.
        if (rows == 0) columns = cells.size();
        ++rows;
      }
      // The expected text is parsed as well, so both sides are written out by the same code and
      // spacing or escape style makes no difference.
      const auto expected = common::JsonDocument::parse(probe_grid_json(rows, columns));
      const bool matches = simdjson::minify(expected->root()) ==
                           simdjson::minify(data);
      return Json{{"rows", rows}, {"columns", columns}, {"matches", matches}};
    }};
  });
}

}  // namespace tabrivo::app::testing
