#include <fmt/format.h>

#include <string>
#include <vector>

#include "checks/check_families.h"
#include "checks/check_support.h"
#include "checks/checks_texts.h"
#include "mapping/chart_of_accounts.h"

namespace tabrivo::checks {

// Whether each account's side agrees with its class in the chart of
// accounts the codes and names show. A side that does not flips the signs
// of the account's 期初数/期末数, which no book check sees: the balance still
// rolls forward on the wrong side. The side compared is the one the balance
// table holds, whether the sheet gave it or a preset derived it.
Check check_directions(const CheckInput& input) {
  Check check{"balance_directions", Status::Pass, std::string(texts::kDirectionsTitle), {}, {}, 0};
  const table::Table& balance = *input.balance->table;
  const ColumnReader code_column(balance, "科目编号");
  const ColumnReader name_column(balance, "科目名称");
  const ColumnReader side_column(balance, "借贷方向");
  const std::size_t rows = balance.row_count();
  if (rows == 0) {
    check.not_checked(texts::kBalanceNoAccounts);
    return check;
  }

  std::vector<mapping::AccountSample> samples;
  std::vector<std::string_view> codes(rows);
  std::vector<std::string_view> names(rows);
  samples.reserve(rows);
  for (std::size_t row = 0; row < rows; ++row) {
    codes[row] = code_column.text(row);
    names[row] = name_column.text(row);
    samples.push_back({std::string(codes[row]), std::string(names[row])});
  }
  const mapping::ChartGuess guess = mapping::guess_direction_preset(samples);
  if (guess.preset == mapping::DirectionPreset::FirstDigit) {
    check.not_checked(fmt::format(fmt::runtime(texts::kDirectionsNoChart), guess.reason));
    return check;
  }

  const std::vector<std::string> expected = mapping::expected_sides(guess.preset, codes, names);
  std::size_t compared = 0;
  for (std::size_t row = 0; row < rows; ++row) {
    const std::string_view side = side_column.text(row);
    if (expected[row].empty() || (side != "借" && side != "贷")) continue;
    ++compared;
    if (side == expected[row]) continue;
    check.add_case(example_at(*input.balance, row, codes[row],
                              fmt::format(fmt::runtime(texts::kDirectionsExample), names[row], side,
                                          expected[row])));
  }
  const std::string_view chart = mapping::preset_title(guess.preset);
  if (check.cases > 0) {
    check.status = Status::Warning;
    check.finding = fmt::format(fmt::runtime(texts::kDirectionsWarn), check.cases, chart, guess.reason);
  } else if (compared == 0) {
    check.not_checked(texts::kDirectionsNone);
  } else {
    check.finding = fmt::format(fmt::runtime(texts::kDirectionsPass), compared, chart, guess.reason);
  }
  return check;
}

}  // namespace tabrivo::checks
