// Which chart of accounts a set of accounts follows, told by the codes and
// names of the accounts only one chart has (6001 主营业务收入 belongs to the
// general enterprise chart, 5001 主营业务收入 to the small-enterprise one),
// and the side an account's class has in that chart. The recognition
// proposes the direction preset from it; the checks hold the balance's
// directions against it.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "mapping/account_directions.h"

namespace tabrivo::mapping {

struct AccountSample {
  std::string code;
  std::string name;
};

struct ChartGuess {
  DirectionPreset preset = DirectionPreset::FirstDigit;
  // True when accounts of one chart were found and none of another.
  bool sure = false;
  // Which accounts decided, in Chinese, e.g.
  // "科目6001主营业务收入、6401主营业务成本符合企业会计准则科目表".
  std::string reason;
};

// The chart a preset encodes, as the pages name it: "企业会计准则科目表",
// "小企业会计准则科目表", "按科目编号首位".
std::string_view preset_title(DirectionPreset preset);

// The preset whose chart the accounts follow. Charts no preset encodes but
// whose sides one preset gives (the older layout with income at 5101–5301
// and costs in class 4) map onto that preset. Without any account that
// tells, FirstDigit, not sure.
ChartGuess guess_direction_preset(const std::vector<AccountSample>& accounts);

// A balance that gives each account's balance with its side (方向 columns)
// shows its chart through those sides: `sides[i]` is the side of
// accounts[i]'s balance (借 or 贷; empty where it says neither, e.g. 平).
// Returns the guess made sure when every side that a chart expects agrees
// with the guess's preset, or else with the one other preset that all agree
// with; at least two accounts must be compared, one of them of a class the
// charts differ in (4 to 6). Otherwise the guess as it was. An account with
// a balance on its contra side (应收账款 in credit) disagrees with every
// chart, so such a balance still leaves the choice to the user.
ChartGuess confirm_by_sides(ChartGuess guess, const std::vector<AccountSample>& accounts,
                            const std::vector<std::string>& sides);

// The side (借 or 贷) an account has in the preset's chart: a contra account
// by its name (累计折旧, 坏账准备 … 贷; 进项税额, 库存股 … 借) in any chart,
// otherwise its class and the chart's contra ranges. Empty when the chart
// does not say: FirstDigit, a class the chart has no accounts in, accounts
// that stand on either side (利润分配, 本年利润, the enterprise chart's
// common class 3).
std::string expected_side(DirectionPreset preset, std::string_view code, std::string_view name);

// The same for a whole balance, `codes` in code order with their `names`:
// a contra account's sub-accounts, whose names need not say it
// (160201 房屋 under 1602 累计折旧), take its side too.
std::vector<std::string> expected_sides(DirectionPreset preset, std::span<const std::string_view> codes,
                                        std::span<const std::string_view> names);

}  // namespace tabrivo::mapping
