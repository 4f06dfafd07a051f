#include "mapping/account_directions.h"

#include <fmt/format.h>

#include <algorithm>
#include <set>

#include "mapping/mapping_texts.h"

namespace tabrivo::mapping {
namespace {

constexpr std::string_view kDebit = "借";
constexpr std::string_view kCredit = "贷";

// First-level accounts are four digits; a range holds the first-level codes
// [first, last] whose side differs from their class's.
struct ChartRange {
  int first;
  int last;
  std::string_view side;
};

// A chart of accounts as the sides of its classes (empty: the chart has no
// such class, and the first-digit table answers) and the ranges inside a
// class that sit on the other side.
struct Chart {
  std::array<std::string_view, 9> class_sides;
  std::vector<ChartRange> exceptions;
  // Classes whose accounts stand on either side, so that the class's side
  // above is only the default a derivation needs, not a rule a check holds
  // an account to.
  std::string_view either_side_classes;
};

// The general enterprise chart: 1 assets and 5 costs on the debit side, 2
// liabilities and 4 equity on the credit side; 3 is the common class
// (clearing, derivatives, hedges), whose balance may stand on either side,
// so it keeps the first-digit table's 贷. Class 6 holds both: income
// 6001–6301 (主营业务收入 … 营业外收入) credit, expenses from 6401
// (主营业务成本 … 所得税费用, 以前年度损益调整) debit. The exceptions are the
// contra accounts that sit against their class: the allowances and
// accumulated depreciation or amortisation under assets, 2702 未确认融资费用
// under liabilities, 4201 库存股 under equity and 5402 工程结算 under costs.
const Chart kEnterprise{
    {kDebit, kCredit, kCredit, kCredit, kDebit, kDebit, {}, {}, {}},
    {
        {1231, 1231, kCredit},  // 坏账准备
        {1304, 1304, kCredit},  // 贷款损失准备
        {1407, 1407, kCredit},  // 商品进销差价
        {1471, 1471, kCredit},  // 存货跌价准备
        {1482, 1482, kCredit},  // 持有待售资产减值准备
        {1502, 1502, kCredit},  // 持有至到期投资减值准备
        {1512, 1512, kCredit},  // 长期股权投资减值准备
        {1532, 1532, kCredit},  // 未实现融资收益
        {1602, 1603, kCredit},  // 累计折旧, 固定资产减值准备
        {1622, 1622, kCredit},  // 生产性生物资产累计折旧
        {1632, 1632, kCredit},  // 累计折耗
        {1702, 1703, kCredit},  // 累计摊销, 无形资产减值准备
        {2702, 2702, kDebit},   // 未确认融资费用
        {4201, 4201, kDebit},   // 库存股
        {5402, 5402, kCredit},  // 工程结算
        {6001, 6301, kCredit},  // 主营业务收入 … 营业外收入
    },
    "3"};

// The small-enterprise chart: 1 assets debit, 2 liabilities and 3 equity
// credit, 4 costs debit; class 5 holds both, income 5001–5301 (主营业务收入,
// 其他业务收入, 投资收益, 营业外收入) credit and expenses from 5401
// (主营业务成本 … 所得税费用) debit. It keeps no allowances, so its contra
// accounts are the price difference and the accumulated depreciation and
// amortisation.
const Chart kSmallEnterprise{
    {kDebit, kCredit, kCredit, kDebit, kDebit, {}, {}, {}, {}},
    {
        {1407, 1407, kCredit},  // 商品进销差价
        {1602, 1602, kCredit},  // 累计折旧
        {1622, 1622, kCredit},  // 生产性生物资产累计折旧
        {1702, 1702, kCredit},  // 累计摊销
        {5001, 5301, kCredit},  // 主营业务收入 … 营业外收入
    },
    {}};

bool is_digit(char c) { return c >= '0' && c <= '9'; }

const Chart* chart_of(DirectionPreset preset) {
  switch (preset) {
    case DirectionPreset::Enterprise: return &kEnterprise;
    case DirectionPreset::SmallEnterprise: return &kSmallEnterprise;
    case DirectionPreset::FirstDigit: return nullptr;
  }
  return nullptr;
}

// The chart's side of a code beginning with a digit 1 to 9, empty when the
// chart has no such class. A code with fewer than four leading digits names
// no first-level account: it takes its class's side.
std::string_view chart_side(std::string_view code, const Chart& chart) {
  const int digit = code[0] - '1';
  if (chart.class_sides[digit].empty()) return {};
  if (code.size() >= 4 && std::all_of(code.begin(), code.begin() + 4, is_digit)) {
    const int account = std::stoi(std::string(code.substr(0, 4)));
    for (const auto& range : chart.exceptions) {
      if (account >= range.first && account <= range.last) return range.side;
    }
  }
  return chart.class_sides[digit];
}

std::string member_at(std::size_t index, std::string_view key) {
  return fmt::format("direction_overrides[{}].{}", index, key);
}

}  // namespace

std::string_view preset_name(DirectionPreset preset) {
  switch (preset) {
    case DirectionPreset::FirstDigit: return "firstDigit";
    case DirectionPreset::Enterprise: return "enterprise";
    case DirectionPreset::SmallEnterprise: return "smallEnterprise";
  }
  return {};
}

std::optional<DirectionPreset> preset_named(std::string_view name) {
  for (const auto preset : {DirectionPreset::FirstDigit, DirectionPreset::Enterprise, DirectionPreset::SmallEnterprise}) {
    if (preset_name(preset) == name) return preset;
  }
  return std::nullopt;
}

AccountDirection account_direction(std::string_view code, const DirectionRules& rules) {
  const DirectionOverride* longest = nullptr;
  for (const auto& rule : rules.overrides) {
    if (code.starts_with(rule.prefix) && (longest == nullptr || rule.prefix.size() > longest->prefix.size())) {
      longest = &rule;
    }
  }
  if (longest != nullptr) return {longest->direction, DirectionSource::Prefix};
  if (code.empty() || code[0] < '1' || code[0] > '9') return {};

  switch (rules.preset) {
    case DirectionPreset::FirstDigit:
      return {rules.first_digit[code[0] - '1'], DirectionSource::Preset};
    case DirectionPreset::Enterprise:
    case DirectionPreset::SmallEnterprise: {
      const auto side = chart_side(code, *chart_of(rules.preset));
      return {side.empty() ? rules.first_digit[code[0] - '1'] : std::string(side), DirectionSource::Preset};
    }
  }
  return {};
}

std::string_view chart_class_side(DirectionPreset preset, std::string_view code) {
  const Chart* chart = chart_of(preset);
  if (chart == nullptr || code.empty() || code[0] < '1' || code[0] > '9') return {};
  if (chart->either_side_classes.find(code[0]) != std::string_view::npos) return {};
  return chart_side(code, *chart);
}

DirectionRuleError::DirectionRuleError(std::string member, std::string problem)
    : common::DisplayError(fmt::format(fmt::runtime(texts::kBadDirectionRule), member, problem)),
      member_(std::move(member)),
      problem_(std::move(problem)) {}

DirectionPreset read_direction_preset(const Json& value) {
  if (value.is_null()) return DirectionPreset::FirstDigit;
  const auto preset = value.is_string() ? preset_named(value.get<std::string>()) : std::nullopt;
  if (!preset) throw DirectionRuleError("direction_preset", std::string(texts::kMustBePreset));
  return *preset;
}

std::vector<DirectionOverride> read_direction_overrides(const Json& value) {
  if (value.is_null()) return {};
  if (!value.is_array()) throw DirectionRuleError("direction_overrides", std::string(texts::kMustBeOverrideList));
  if (value.size() > kMaxDirectionOverrides) {
    throw DirectionRuleError("direction_overrides",
                             fmt::format(fmt::runtime(texts::kTooManyOverrides), kMaxDirectionOverrides));
  }
  std::vector<DirectionOverride> overrides;
  std::set<std::string> seen;
  for (std::size_t index = 0; index < value.size(); ++index) {
    const Json& entry = value[index];
    if (!entry.is_object()) {
      throw DirectionRuleError(fmt::format("direction_overrides[{}]", index), std::string(texts::kMustBeOverride));
    }
    for (const auto& [key, member] : entry.items()) {
      if (key != "prefix" && key != "direction") {
        throw DirectionRuleError(member_at(index, key), std::string(texts::kUnknownOverrideMember));
      }
    }
    const auto prefix = entry.find("prefix");
    if (prefix == entry.end() || !prefix->is_string() || prefix->get_ref<const std::string&>().empty()) {
      throw DirectionRuleError(member_at(index, "prefix"), std::string(texts::kMustBePrefix));
    }
    if (prefix->get_ref<const std::string&>().size() > kMaxOverridePrefixBytes) {
      throw DirectionRuleError(member_at(index, "prefix"),
                               fmt::format(fmt::runtime(texts::kPrefixTooLong), kMaxOverridePrefixBytes));
    }
    const auto direction = entry.find("direction");
    if (direction == entry.end() || !direction->is_string() ||
        (*direction != kDebit && *direction != kCredit)) {
      throw DirectionRuleError(member_at(index, "direction"), std::string(texts::kMustBeSide));
    }
    if (!seen.insert(prefix->get<std::string>()).second) {
      throw DirectionRuleError(member_at(index, "prefix"), std::string(texts::kPrefixRepeated));
    }
    overrides.push_back({prefix->get<std::string>(), direction->get<std::string>()});
  }
  return overrides;
}

void copy_direction_members(const Json& from, Json& to) {
  const auto member = [&from](std::string_view key) -> const Json& {
    static const Json kMissing;
    const auto found = from.is_object() ? from.find(key) : from.end();
    return from.is_object() && found != from.end() ? *found : kMissing;
  };
  const auto preset = read_direction_preset(member("direction_preset"));
  if (preset != DirectionPreset::FirstDigit) to["direction_preset"] = std::string(preset_name(preset));
  const auto overrides = read_direction_overrides(member("direction_overrides"));
  if (!overrides.empty()) {
    Json list = Json::array();
    for (const auto& rule : overrides) list.push_back({{"prefix", rule.prefix}, {"direction", rule.direction}});
    to["direction_overrides"] = std::move(list);
  }
}

}  // namespace tabrivo::mapping
