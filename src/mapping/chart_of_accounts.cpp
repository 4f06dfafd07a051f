#include "mapping/chart_of_accounts.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <optional>
#include <iterator>
#include <set>

#include "cleaning/balance_cleaning.h"

namespace tabrivo::mapping {
namespace {

// The charts that can be told apart. The older layout (equity in class 3,
// costs in 4, income 5101–5301 and expenses from 5401) has no preset of its
// own: the small-enterprise chart gives every class and income range the
// same side, and its contra accounts (1502 累计折旧 …) are found by name.
enum class Chart { Enterprise, SmallEnterprise, Older };

struct ChartInfo {
  Chart chart;
  DirectionPreset preset;
  std::string_view title;  // as the reason names it
};

constexpr std::array<ChartInfo, 3> kCharts = {{
    {Chart::Enterprise, DirectionPreset::Enterprise, "企业会计准则科目表"},
    {Chart::SmallEnterprise, DirectionPreset::SmallEnterprise, "小企业会计准则科目表"},
    {Chart::Older, DirectionPreset::SmallEnterprise, "企业会计制度科目表（方向同小企业会计准则科目表）"},
}};

// A first-level account only one chart has under that code: the code alone
// says nothing (5001 is 生产成本 in one chart and 主营业务收入 in another),
// code and name together do. The income and cost accounts come first, so
// that the reason names the accounts that tell best.
struct Marker {
  Chart chart;
  std::string_view code;
  std::array<std::string_view, 2> names;  // any of them (not empty) in the account's name
};

constexpr Marker kMarkers[] = {
    {Chart::Enterprise, "6001", {"主营业务收入"}},
    {Chart::Enterprise, "6401", {"主营业务成本"}},
    {Chart::Enterprise, "6051", {"其他业务收入"}},
    {Chart::Enterprise, "6402", {"其他业务成本"}},
    {Chart::Enterprise, "6403", {"税金及附加"}},
    {Chart::Enterprise, "6601", {"销售费用"}},
    {Chart::Enterprise, "6602", {"管理费用"}},
    {Chart::Enterprise, "6603", {"财务费用"}},
    {Chart::Enterprise, "6111", {"投资收益"}},
    {Chart::Enterprise, "6301", {"营业外收入"}},
    {Chart::Enterprise, "6711", {"营业外支出"}},
    {Chart::Enterprise, "6801", {"所得税"}},
    {Chart::Enterprise, "5001", {"生产成本"}},
    {Chart::Enterprise, "5101", {"制造费用"}},
    {Chart::Enterprise, "4001", {"实收资本", "股本"}},
    {Chart::Enterprise, "4103", {"本年利润"}},
    {Chart::Enterprise, "4104", {"利润分配"}},
    {Chart::SmallEnterprise, "5001", {"主营业务收入"}},
    {Chart::SmallEnterprise, "5401", {"主营业务成本"}},
    {Chart::SmallEnterprise, "5051", {"其他业务收入"}},
    {Chart::SmallEnterprise, "5402", {"其他业务成本"}},
    {Chart::SmallEnterprise, "5403", {"税金及附加"}},
    {Chart::SmallEnterprise, "5601", {"销售费用"}},
    {Chart::SmallEnterprise, "5602", {"管理费用"}},
    {Chart::SmallEnterprise, "5603", {"财务费用"}},
    {Chart::SmallEnterprise, "5111", {"投资收益"}},
    {Chart::SmallEnterprise, "5711", {"营业外支出"}},
    {Chart::SmallEnterprise, "5801", {"所得税"}},
    {Chart::SmallEnterprise, "4001", {"生产成本"}},
    {Chart::SmallEnterprise, "4101", {"制造费用"}},
    {Chart::SmallEnterprise, "3001", {"实收资本", "股本"}},
    {Chart::SmallEnterprise, "3103", {"本年利润"}},
    {Chart::SmallEnterprise, "3104", {"利润分配"}},
    {Chart::Older, "5101", {"主营业务收入"}},
    {Chart::Older, "5405", {"其他业务支出"}},
    {Chart::Older, "5102", {"其他业务收入"}},
    {Chart::Older, "5402", {"主营业务税金及附加"}},
    {Chart::Older, "5501", {"营业费用"}},
    {Chart::Older, "5502", {"管理费用"}},
    {Chart::Older, "5503", {"财务费用"}},
    {Chart::Older, "5201", {"投资收益"}},
    {Chart::Older, "5601", {"营业外支出"}},
    {Chart::Older, "4101", {"生产成本"}},
    {Chart::Older, "4105", {"制造费用"}},
    {Chart::Older, "3131", {"本年利润"}},
};

// Accounts whose balance stands on either side in every chart: a check has
// no side to hold them to. Their sub-accounts (410415 未分配利润) follow.
constexpr std::array<std::string_view, 3> kEitherSideWords = {"利润分配", "本年利润", "以前年度损益调整"};

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The first-level code an account sits under: its four leading digits
// ("6001", "6001.01", "600101"), none when it does not begin with four.
std::optional<std::string_view> first_level(std::string_view code) {
  if (code.size() < 4 || !std::all_of(code.begin(), code.begin() + 4, is_digit)) return std::nullopt;
  return code.substr(0, 4);
}

bool names_any(std::string_view name, const std::array<std::string_view, 2>& words) {
  return std::any_of(words.begin(), words.end(), [name](std::string_view word) {
    return !word.empty() && name.find(word) != std::string_view::npos;
  });
}

// The side a name alone decides: a contra account's, "" for an account that
// stands on either side, nothing otherwise.
std::optional<std::string> side_by_name(std::string_view code, std::string_view name) {
  const std::array<std::string_view, 1> codes = {code};
  const std::array<std::string_view, 1> names = {name};
  const auto contra = cleaning::contra_directions(codes, names);
  if (!contra[0].empty()) return std::string(contra[0]);
  for (const auto word : kEitherSideWords) {
    if (name.find(word) != std::string_view::npos) return std::string();
  }
  return std::nullopt;
}

struct Found {
  std::vector<std::string> accounts;  // "6001主营业务收入", each marker once
};

std::string listed(const std::vector<std::string>& accounts) {
  constexpr std::size_t kNamed = 3;
  std::string text;
  for (std::size_t index = 0; index < accounts.size() && index < kNamed; ++index) {
    if (index > 0) text += "、";
    text += accounts[index];
  }
  return text;
}

}  // namespace

std::string_view preset_title(DirectionPreset preset) {
  switch (preset) {
    case DirectionPreset::Enterprise: return "企业会计准则科目表";
    case DirectionPreset::SmallEnterprise: return "小企业会计准则科目表";
    case DirectionPreset::FirstDigit: return "按科目编号首位";
  }
  return {};
}

ChartGuess guess_direction_preset(const std::vector<AccountSample>& accounts) {
  std::array<Found, kCharts.size()> found;
  std::array<std::set<std::size_t>, kCharts.size()> seen;
  for (std::size_t index = 0; index < std::size(kMarkers); ++index) {
    const Marker& marker = kMarkers[index];
    const auto chart = static_cast<std::size_t>(marker.chart);
    for (const auto& account : accounts) {
      if (first_level(account.code) != marker.code || !names_any(account.name, marker.names)) continue;
      if (seen[chart].insert(index).second) {
        found[chart].accounts.push_back(fmt::format("{}{}", marker.code, marker.names[0]));
      }
      break;
    }
  }

  std::size_t best = 0;
  for (std::size_t chart = 1; chart < found.size(); ++chart) {
    if (found[chart].accounts.size() > found[best].accounts.size()) best = chart;
  }
  const std::size_t count = found[best].accounts.size();
  if (count == 0) return {DirectionPreset::FirstDigit, false, "科目中没有能分辨科目表的科目（如6001主营业务收入、5001主营业务收入）"};

  // Charts that share a preset do not contradict each other: 5401
  // 主营业务成本 is in the older layout as in the small-enterprise chart.
  std::string reason = fmt::format("科目{}符合{}", listed(found[best].accounts), kCharts[best].title);
  bool others = false;
  bool tied = false;
  for (std::size_t chart = 0; chart < found.size(); ++chart) {
    if (kCharts[chart].preset == kCharts[best].preset || found[chart].accounts.empty()) continue;
    others = true;
    tied = tied || found[chart].accounts.size() == count;
    reason += fmt::format("，但科目{}符合{}", listed(found[chart].accounts), kCharts[chart].title);
  }
  if (tied) return {DirectionPreset::FirstDigit, false, reason + "，无法判断"};
  // Each marker is a code and name only its chart has, so one of them and
  // none of another chart's settles it.
  return {kCharts[best].preset, !others, std::move(reason)};
}

ChartGuess confirm_by_sides(ChartGuess guess, const std::vector<AccountSample>& accounts,
                            const std::vector<std::string>& sides) {
  if (guess.sure) return guess;
  std::vector<DirectionPreset> candidates;
  if (guess.preset != DirectionPreset::FirstDigit) candidates.push_back(guess.preset);
  for (const auto preset : {DirectionPreset::Enterprise, DirectionPreset::SmallEnterprise}) {
    if (preset != guess.preset) candidates.push_back(preset);
  }
  std::vector<DirectionPreset> agreeing;
  std::size_t compared = 0;
  for (const auto preset : candidates) {
    std::size_t here = 0;
    bool differing_class = false;
    bool disagrees = false;
    for (std::size_t i = 0; i < accounts.size() && i < sides.size() && !disagrees; ++i) {
      if (sides[i] != "借" && sides[i] != "贷") continue;
      const auto expected = expected_side(preset, accounts[i].code, accounts[i].name);
      if (expected.empty()) continue;
      disagrees = expected != sides[i];
      ++here;
      const char digit = accounts[i].code.empty() ? '0' : accounts[i].code.front();
      differing_class = differing_class || (digit >= '4' && digit <= '6');
    }
    if (!disagrees && here >= 2 && differing_class) {
      agreeing.push_back(preset);
      compared = std::max(compared, here);
    }
  }
  // The guess's own preset first; another only when it is the one that fits.
  const bool own = !agreeing.empty() && agreeing.front() == guess.preset;
  if (!own && agreeing.size() != 1) return guess;
  guess.preset = agreeing.front();
  guess.sure = true;
  guess.reason = fmt::format("表中{}个科目的余额方向与{}一致", compared, preset_title(guess.preset));
  return guess;
}

std::string expected_side(DirectionPreset preset, std::string_view code, std::string_view name) {
  if (auto side = side_by_name(code, name)) return std::move(*side);
  return std::string(chart_class_side(preset, code));
}

std::vector<std::string> expected_sides(DirectionPreset preset, std::span<const std::string_view> codes,
                                        std::span<const std::string_view> names) {
  std::vector<std::string> sides(codes.size());
  // The accounts above the current one whose names decided a side, nearest
  // last; in code order a parent comes before its sub-accounts.
  struct Decided {
    std::string_view code;
    std::string side;
  };
  std::vector<Decided> parents;
  for (std::size_t row = 0; row < codes.size(); ++row) {
    const std::string_view code = codes[row];
    while (!parents.empty() && !code.starts_with(parents.back().code)) parents.pop_back();
    const std::string_view name = row < names.size() ? names[row] : std::string_view();
    if (auto side = side_by_name(code, name)) {
      sides[row] = *side;
      parents.push_back({code, std::move(*side)});
    } else if (!parents.empty()) {
      sides[row] = parents.back().side;
    } else {
      sides[row] = std::string(chart_class_side(preset, code));
    }
  }
  return sides;
}

}  // namespace tabrivo::mapping
