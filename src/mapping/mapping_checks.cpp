/*
 * Decides whether a page's column titles form a usable mapping. The checks run from empty titles
 * through missing required fields and repeated fields to unknown fields, and the first one that
 * fails ends the run, so the later ones can rely on what the earlier ones established.
 */
#include "mapping/mapping_checks.h"

#include <algorithm>
#include <map>

#include "mapping/mapping_texts.h"

namespace tabrivo::mapping {

// A field counts as offered when it is part of some offered name: the pages
// compare that way, so a shortened name passes.
bool is_offered_field(MappingPage page, std::string_view balance_style, std::string_view field) {
  // The title is looked for inside the offered name, not the reverse, so "科目" passes. An empty
  // title would pass too, which is why `check_mapping` turns those away first.
  const auto& fields = field_list(page, balance_style);
  return is_derived_field(page, field) || std::any_of(fields.begin(), fields.end(), [&](const TargetField& offered) {
           return offered.name.find(field) != std::string_view::npos;
         });
}

MappingCheck check_mapping(MappingPage page, std::string_view balance_style,
                           const std::vector<std::string>& titles) {
  const auto& fields = field_list(page, balance_style);
  MappingCheck result;

  if (std::any_of(titles.begin(), titles.end(), [](const std::string& t) { return t.empty(); })) {
    result.messages.emplace_back(texts::kColumnWithoutField);
    return result;
  }

  std::string missing;
  for (const auto& field : fields) {
    if (field.label != kRequiredLabel) continue;
    // Required fields need the exact name; a shortened title that `is_offered_field` accepts does
    // not count here.
    if (std::find(titles.begin(), titles.end(), field.name) != titles.end()) continue;
    if (!missing.empty()) missing += texts::kMissingRequiredJoin;
    missing += field.name;
  }
  if (!missing.empty()) {
    result.messages.push_back(std::string(texts::kMissingRequiredHead) + missing);
    return result;
  }

  // Marks all columns of a repeated field, the first included: 科目编号, 不适用, 科目编号, 不适用 gives red
  // columns 0 and 2. The keys are views into `titles`.
  std::map<std::string_view, std::size_t> uses;
  for (const auto& title : titles) ++uses[title];
  for (std::size_t column = 0; column < titles.size(); ++column) {
    if (titles[column] != kNotApplicable && uses[titles[column]] > 1) {
      result.red_columns.push_back(column);
    }
  }
  if (!result.red_columns.empty()) {
    result.messages.emplace_back(texts::kRepeatedField);
    return result;
  }

  // Adds one message per unknown column, so the same text can appear several times, in step with
  // `red_columns`.
  for (std::size_t column = 0; column < titles.size(); ++column) {
    if (!is_offered_field(page, balance_style, titles[column])) {
      result.red_columns.push_back(column);
      result.messages.emplace_back(texts::kFieldNotInList);
    }
  }
  return result;
}

}  // namespace tabrivo::mapping
