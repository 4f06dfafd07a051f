/*
 * Tests each cell of the ruled columns in the balance, journal and auxiliary tables and gathers
 * the rejected ones into a single check. A helper walks the tables, field_rule picks the columns
 * and accepts decides on each cell. Rejected cells become cases and are counted per field for the
 * finding.
 */
#include <fmt/format.h>

#include <map>
#include <string>

#include "checks/check_families.h"
#include "checks/check_support.h"
#include "checks/checks_texts.h"
#include "checks/field_rules.h"

namespace tabrivo::checks {
namespace {

// The visiting order, balance first and auxiliary details last, is also the order in which cases
// are added.
template <typename Visit>
void for_each_written_table(const CheckInput& input, Visit visit) {
  if (input.balance) visit(*input.balance);
  for (const auto* list : {&input.journals, &input.aux_balances, &input.aux_details}) {
    for (const auto& source : *list) visit(source);
  }
}

// Floats are shown unrounded, so a month of 1.5 appears as 1.5 and the reader sees why it was
// refused.
std::string shown_value(const table::Column& column, std::size_t row) {
  if (column.is_missing(row)) return std::string(texts::kFieldEmpty);
  switch (column.type()) {
    case table::ColumnType::Text:
      return column.text_at(row).empty() ? std::string(texts::kFieldEmpty) : std::string(column.text_at(row));
    case table::ColumnType::Float64: return fmt::format("{}", column.float_at(row));
    case table::ColumnType::Int32: return fmt::format("{}", column.int_at(row));
  }
  return {};
}

}  // namespace

// Every value the sheet writers put into a field with a rule, held against
// the rule the writers mark by. The examples name the source row.
Check check_field_values(const CheckInput& input) {
  Check check{"field_values", Status::Pass, std::string(texts::kFieldsTitle), {}, {}, 0};
  std::map<std::string, std::size_t> by_field;  // in field order, for the finding
  std::size_t values = 0;
  for_each_written_table(input, [&](const SourceTable& source) {
    const table::Table& table = *source.table;
    // Names the account of a rejected row; if the table has no such column, the code is simply
    // empty.
    const ColumnReader codes(table, "科目编号");
    for (const auto& column : table.columns()) {
      const auto rule = field_rule(column.name());
      if (!rule) continue;
      const bool is_text = column.type() == table::ColumnType::Text;
      std::string_view last_accepted;  // months and years come in long runs
      bool any_accepted = false;
      for (std::size_t row = 0; row < table.row_count(); ++row) {
        // Counted before the shortcut below, so repeated values are included in the total.
        ++values;
        // Skips the rule for a text equal to the last accepted one. any_accepted is needed because
        // last_accepted starts out empty: without it, an empty cell ahead of the first accepted
        // value would match and escape the rule. A missing cell always goes on to accepts.
        if (is_text && any_accepted && !column.is_missing(row) && column.text_at(row) == last_accepted) continue;
        if (accepts(*rule, column, row)) {
          if (is_text) {
            last_accepted = column.text_at(row);
            any_accepted = true;
          }
          continue;
        }
        // Keyed by name, so the same field in several tables adds up to one count.
        ++by_field[column.name()];
        check.add_case(example_at(source, row, codes.text(row),
                                  fmt::format(fmt::runtime(texts::kFieldsExample), column.name(),
                                              shown_value(column, row), rule_text(*rule))));
      }
    }
  });
  if (check.cases > 0) {
    std::string fields;
    for (const auto& [field, count] : by_field) {
      if (!fields.empty()) fields += texts::kListJoin;
      fields += fmt::format(fmt::runtime(texts::kFieldsCount), field, count);
    }
    check.status = Status::Fail;
    check.finding = fmt::format(fmt::runtime(texts::kFieldsFail), check.cases, fields);
  } else if (values == 0) {
    // No cell was examined, so neither pass nor fail would be true.
    check.not_checked(texts::kFieldsNone);
  } else {
    check.finding = fmt::format(fmt::runtime(texts::kFieldsPass), values);
  }
  return check;
}

}  // namespace tabrivo::checks
