/*
 * Turns check results and row accounts into JSON arrays, one object per check or account, in the
 * order given. Amounts pass through totals_json, which rounds to the cent, while the example
 * amounts are already text and go in unchanged. Optional parts are built as null first and filled
 * only when the account has them, so the keys of an object do not vary.
 */
#include "checks/checks_json.h"

#include <cmath>

namespace tabrivo::checks {
namespace {

// Rounding can leave a negative zero, as -0.001 does; it equals 0 and is replaced by plain 0.0, so
// no "-0.0" reaches the JSON.
double cents(double value) {
  const double rounded = std::round(value * 100) / 100;
  return rounded == 0 ? 0.0 : rounded;
}

Json totals_json(const common::TurnoverTotals& totals) {
  return Json{{"debit", cents(totals.debit)}, {"credit", cents(totals.credit)}};
}

}  // namespace

Json checks_json(const std::vector<Check>& checks) {
  Json list = Json::array();
  for (const auto& check : checks) {
    Json examples = Json::array();
    for (const auto& example : check.examples) {
      examples.push_back(Json{{"file", example.file},
                              {"sheet", example.sheet},
                              {"row", example.row},
                              {"code", example.code},
                              {"amounts", example.amounts}});
    }
    list.push_back(Json{{"id", check.id},
                        {"status", status_name(check.status)},
                        {"title", check.title},
                        {"finding", check.finding},
                        {"cases", check.cases},
                        {"examples", std::move(examples)}});
  }
  return list;
}

Json rows_json(const std::vector<common::RowAccount>& accounts) {
  Json list = Json::array();
  for (const auto& account : accounts) {
    Json removed = Json::array();
    for (const auto& entry : account.removed) {
      removed.push_back(Json{{"rule", entry.rule},
                             {"count", entry.count},
                             {"first_rows", entry.first_rows},
                             {"amounts", totals_json(entry.amounts)}});
    }
    // Stays null when the sheet had no total row, which readers can tell apart from a total row
    // with zero amounts.
    Json total_row = nullptr;
    if (account.total_row) {
      total_row = totals_json(*account.total_row);
      // Added to the object totals_json returned, so total_row has debit, credit and row side by
      // side.
      total_row["row"] = account.total_row_number;
    }
    // The period the sheet states, as the period check compared it, and
    // where: "title", "sheet_name" or "file_name".
    Json period = nullptr;
    // Any origin other than a file or sheet name is reported as "title".
    if (account.period) {
      const auto origin = account.period->origin;
      period = Json{{"text", account.period->text},
                    {"row", account.period->sheet_row},
                    {"origin", origin == common::PeriodOrigin::FileName    ? "file_name"
                               : origin == common::PeriodOrigin::SheetName ? "sheet_name"
                                                                           : "title"}};
    }
    // The local values are moved in, as they are rebuilt for the next account.
    list.push_back(Json{{"file", account.file},
                        {"sheet", account.sheet},
                        {"sheet_type", account.sheet_type},
                        {"rows_in_sheet", account.rows_in_sheet},
                        {"removed", std::move(removed)},
                        {"rows_written", account.rows_written},
                        {"read", totals_json(account.read)},
                        {"written", totals_json(account.written)},
                        {"total_row", std::move(total_row)},
                        {"period", std::move(period)}});
  }
  return list;
}

}  // namespace tabrivo::checks
