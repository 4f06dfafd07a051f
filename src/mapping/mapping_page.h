// The four mapping pages as data: which page a sheet type opens, the target
// fields its column selectors offer (with the label shown beside each) and
// which of them are required. The pages' own rules are written in
// TypeScript; the batch conversion applies the same rules here, and both
// run the shared cases of tests/fixtures/mapping_rules.json.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

namespace tabrivo::mapping {

enum class MappingPage { Balance, Journal, AuxBalance, AuxDetail };

struct TargetField {
  std::string_view name;
  std::string_view label;  // 必选, 有则选 or 其他
};

inline constexpr std::string_view kRequiredLabel = "必选";
inline constexpr std::string_view kIfPresentLabel = "有则选";
inline constexpr std::string_view kOtherLabel = "其他";
inline constexpr std::string_view kNotApplicable = "不适用";

// The page a sheet type is mapped on; nullopt for an unknown type.
std::optional<MappingPage> page_for_sheet_type(std::string_view sheet_type);

// The page's route name as the pages use it: balance, voucher, auxiliary,
// subsidiary.
std::string_view route_name(MappingPage page);
std::optional<MappingPage> page_for_route_name(std::string_view name);

// The cleaning command the page sends, and its outcome events.
std::string_view cleaning_command(MappingPage page);

// The field list the page offers, in selector order, for a balance style
// (compared literally; any other text gives the signed-balance list where
// the page has per-style lists).
const std::vector<TargetField>& field_list(MappingPage page, std::string_view balance_style);

// A field the page derives from its parameters that a column may hold
// instead (a 固定值 step fills it): the auxiliary pages' 核算项目类型编号 and
// 核算项目类型名称, which are then not derived. Not in the selectors.
bool is_derived_field(MappingPage page, std::string_view field);

}  // namespace tabrivo::mapping
