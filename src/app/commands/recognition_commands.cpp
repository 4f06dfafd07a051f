// recognize_sheet: the recognition of an open sheet for its mapping page,
// on the rows read so far. While the read goes on the reply has
// "complete": false and no rows to drop at the bottom; the page asks again
// once the read is complete.
#include <fmt/format.h>

#include "app/command_names.h"
#include "app/commands/commands.h"
#include "app/commands/sheet_sample.h"
#include "mapping/chart_of_accounts.h"
#include "recognition/recognized_mapping.h"
#include "recognition/recognizer.h"
#include "sheets/sheet_cache.h"

namespace tabrivo::app {
namespace {

Json optional_json(const auto& value) { return value ? Json(*value) : Json(); }

Json recognition_reply(const recognition::Recognition& result, bool complete) {
  Json columns = Json::array();
  for (const auto& column : result.columns) {
    columns.push_back(Json{{"field", column.field},
                           {"label", column.label},
                           {"confidence", column.confidence},
                           {"unsure", column.unsure},
                           {"why", column.why}});
  }
  Json messages = Json::array();
  for (const auto& message : result.messages) messages.push_back(Json{{"kind", message.kind}, {"text", message.text}});
  // The steps proposed, in order, each with the JSON the 数据整理 panel and a
  // job file's "steps" take.
  Json steps = Json::array();
  for (const auto& proposed : result.steps) {
    steps.push_back(Json{{"step", proposed.step},
                         {"confidence", proposed.confidence},
                         {"unsure", proposed.unsure},
                         {"why", proposed.why},
                         {"rows", proposed.rows}});
  }
  // The direction preset a balance without a 方向 column needs, proposed
  // from its chart of accounts; null where the sheet gives directions.
  Json direction_preset;
  if (result.chart) {
    direction_preset = Json{{"preset", mapping::preset_name(result.chart->preset)},
                            {"title", mapping::preset_title(result.chart->preset)},
                            {"sure", result.chart->sure},
                            {"why", result.chart->reason}};
  }
  return Json{{"columns", std::move(columns)},
              {"headerRows", result.header_rows},
              {"before_num", optional_json(result.before_num)},
              {"after_num", optional_json(result.after_num)},
              {"keywords", result.keywords},
              {"column_name", optional_json(result.column_name)},
              {"year", optional_json(result.year)},
              {"steps", std::move(steps)},
              {"balanceStyle", optional_json(result.balance_style)},
              {"missing", result.missing},
              {"headerOnly", result.header_only},
              {"directionPreset", std::move(direction_preset)},
              {"complete", complete},
              {"messages", std::move(messages)}};
}

Json recognize_cached(const sheets::CachedSheet& sheet, mapping::MappingPage page, const std::string& style) {
  const auto cached = sample_of(sheet);
  return recognition_reply(recognition::recognize(page, style, cached.sample), cached.complete);
}

}  // namespace

void register_recognition_commands(CommandTable& table) {
  table.add(std::string(names::kRecognizeSheet), Runs::Task,
            [](const Arguments& arguments, const CommandContext& context) {
              const std::string sheet_type = arguments.string("sheetType");
              const auto page = mapping::page_for_sheet_type(sheet_type);
              if (!page) {
                throw ArgumentError(fmt::format("command {}: unknown sheetType '{}'", arguments.command(), sheet_type));
              }
              return BoundCommand{[sheet = context.sheets.find(arguments.string("handle")), page = *page,
                                   style = arguments.string("style")] { return recognize_cached(*sheet, page, style); }};
            });
}

}  // namespace tabrivo::app
