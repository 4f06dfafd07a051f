/*
 * Lists the distinct account codes of a mapped sheet with the direction each one gets, then turns
 * that list into the reply's JSON. The rows are read once, in order, and a code's first kept row
 * settles its name and direction. A mapped direction column decides for the whole sheet; the rules
 * are asked when there is none.
 */
#include "mapping/direction_preview.h"

#include <algorithm>
#include <unordered_set>

#include "mapping/derived_cells.h"

namespace tabrivo::mapping {
namespace {

constexpr std::string_view kCode = "科目编号";
constexpr std::string_view kName = "科目名称";
constexpr std::string_view kDirection = "借贷方向";

std::optional<std::size_t> position_of(const std::vector<std::string>& titles, std::string_view title) {
  for (std::size_t index = 0; index < titles.size(); ++index) {
    if (titles[index] == title) return index;
  }
  return std::nullopt;
}

std::string_view source_name(DirectionSource source) {
  switch (source) {
    case DirectionSource::Column: return "column";
    case DirectionSource::Preset: return "preset";
    case DirectionSource::Prefix: return "prefix";
    case DirectionSource::Name: return "name";
    case DirectionSource::None: break;
  }
  return "none";
}

}  // namespace

DirectionPreview preview_directions(const AppliedMapping& applied, const common::GridRows& grid,
                                    const std::function<bool(std::string_view)>& keyword_matches) {
  DirectionPreview preview;
  // Without a code column the result is empty, and `from_column` stays false even if a direction
  // column is mapped.
  const auto code_column = position_of(applied.titles, kCode);
  if (!code_column) return preview;
  const auto name_column = position_of(applied.titles, kName);
  const auto direction_column = position_of(applied.titles, kDirection);
  const auto keyword_column = position_of(applied.titles, applied.clearing.at("column_name").get<std::string>());
  preview.from_column = direction_column.has_value();

  const auto& parameters = applied.derivation;
  const auto row_count = static_cast<std::int64_t>(grid.row_count());
  // Both bounds are clamped so that the range can be empty but never reversed. With 10 rows, 2
  // before and 3 after leave rows 2 to 6; 12 before gives first = 10, and end is then held at 10
  // as well.
  const auto first = static_cast<std::size_t>(std::clamp<std::int64_t>(parameters.before_num, 0, row_count));
  const auto end = static_cast<std::size_t>(
      std::clamp<std::int64_t>(row_count - parameters.after_num, static_cast<std::int64_t>(first), row_count));
  std::unordered_set<std::string> seen;
  // The order of this list fixes the indexes into `texts` below: 0 code, 1 keyword, 2 name, 3
  // direction.
  visit_row_texts(grid, first, end, {code_column, keyword_column, name_column, direction_column},
                  [&](std::size_t, const std::vector<std::string>& texts) {
                    const std::string& code = texts[0];
                    if (code.empty() || code == "null") return;
                    if (keyword_column && keyword_matches(texts[1])) return;
                    // Comes after the keyword test, so a code whose first row is filtered out is
                    // still listed from a later row that is kept.
                    if (!seen.insert(code).second) return;

                    PreviewedAccount account{code, texts[2], {}, DirectionSource::None};
                    if (direction_column) {
                      // An empty cell in the direction column stays an empty direction; the rules
                      // do not fill it in.
                      account.direction = texts[3];
                      account.source = DirectionSource::Column;
                    } else {
                      auto derived = account_direction(account.code, parameters.directions);
                      account.direction = std::move(derived.direction);
                      account.source = derived.source;
                    }
                    preview.accounts.push_back(std::move(account));
                  });
  return preview;
}

Json direction_preview_json(const DirectionPreview& preview, std::size_t limit) {
  Json accounts = Json::array();
  for (const auto& account : preview.accounts) {
    // The limit shortens the list but not the total: 2500 accounts under a limit of 2000 give 2000
    // entries and a total of 2500.
    if (accounts.size() >= limit) break;
    accounts.push_back({{"code", account.code},
                        {"name", account.name},
                        {"direction", account.direction},
                        {"source", std::string(source_name(account.source))}});
  }
  return Json{{"total", preview.accounts.size()}, {"fromColumn", preview.from_column}, {"accounts", std::move(accounts)}};
}

}  // namespace tabrivo::mapping
