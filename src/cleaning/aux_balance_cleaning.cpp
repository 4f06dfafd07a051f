/*
 * Cleans the auxiliary balance table down to the accounts without sub-accounts. Rows are sorted by
 * code descending so that one pass can tell parents from leaves, the parents are counted and
 * dropped, and the rest is sorted ascending. The balance style decides which columns must exist,
 * which are converted to amounts and which stay in the result.
 */
#include "cleaning/aux_balance_cleaning.h"

#include <array>
#include <vector>

#include "cleaning/amount_column.h"
#include "cleaning/column_checks.h"
#include "cleaning/mapped_table.h"
#include "cleaning/row_accounting.h"
#include "common/domain_texts.h"

namespace tabrivo::cleaning {
namespace {

// For one balance style, the columns of the result in their order, and those among them that
// clean_aux_balance converts to amounts.
struct StyleColumns {
  std::vector<std::string> kept;
  std::vector<std::string> amounts;
};

StyleColumns style_columns(std::string_view style) {
  const std::initializer_list<std::string_view> leading = {
      kAccountCode, "核算项目类型编号", "核算项目类型名称", "核算项目编号", "核算项目名称"};
  StyleColumns columns{to_names(leading), {}};
  auto append = [&](std::initializer_list<std::string_view> names) {
    for (const auto name : names) columns.kept.emplace_back(name);
  };
  if (style == domain::kStyleTwoColumns) {
    append({"期初借方", "期初贷方", kDebitTurnover, kCreditTurnover, "期末借方", "期末贷方"});
    columns.amounts = to_names({"期初借方", "期初贷方", "期末借方", "期末贷方"});
  } else if (style == domain::kStyleDirectionColumn) {
    append({"期初方向", "期初数", kDebitTurnover, kCreditTurnover, "期末方向", "期末数"});
    columns.amounts = to_names({"期初数", "期末数"});
  } else {
    // Any style other than the two above ends here, with one opening and one closing figure and no
    // direction.
    append({"期初数", kDebitTurnover, kCreditTurnover, "期末数"});
    columns.amounts = to_names({"期初数", "期末数"});
  }
  return columns;
}

}  // namespace

namespace detail {

std::vector<std::uint8_t> mark_leaf_codes(const table::Column& codes) {
  // Descending text order puts every longer code that begins with X before
  // X, so X has a sub-account exactly when the last leaf seen begins with it.
  std::vector<std::uint8_t> leaf(codes.size(), 0);
  std::string_view carried;
  for (std::size_t row = 0; row < codes.size(); ++row) {
    const std::string_view code = codes.text_at(row);
    // With 100202, 100201, 1002, 1001 the first two are leaves, 1002 is skipped because 100201
    // begins with it, and 1001 is a leaf again. The strict size test keeps rows that repeat a
    // code, as one account may have many auxiliary items.
    if (carried.size() > code.size() && carried.starts_with(code)) continue;
    leaf[row] = 1;
    carried = code;
  }
  return leaf;
}

}  // namespace detail

table::Table clean_aux_balance(table::Table mapped, std::string_view balance_style,
                               common::RowAccount* account) {
  const StyleColumns style = style_columns(balance_style);
  const bool derives_closing_direction =
      require_balance_columns(mapped, style.kept, balance_style, domain::kSheetAuxBalance);

  const std::array<table::SortKey, 1> descending = {
      table::SortKey{std::string(kAccountCode), table::SortOrder::Descending}};
  table::Table table = sort_rows(std::move(mapped), descending);
  const auto leaves = detail::mark_leaf_codes(table.column(kAccountCode));
  // The marks belong to the rows in descending order, so counting and dropping must both come
  // before the next sort.
  count_removed(table, leaves, rules::kParentAccount, account);
  const std::array<table::SortKey, 1> ascending = {table::SortKey{std::string(kAccountCode)}};
  table = sort_rows(keep_rows(std::move(table), leaves), ascending);

  if (derives_closing_direction) {
    // A copy, so renaming it leaves the opening direction in place; the closing side simply takes
    // over the opening direction.
    table::Column closing = table.column("期初方向");
    closing.set_name("期末方向");
    table.add_column(std::move(closing));
  }
  for (const auto& name : style.amounts) convert_amount_column(table, name);
  // Selection follows the step above because the kept columns may include the closing direction
  // just added.
  const auto selected = with_source_row(style.kept, table);
  table = select_columns(std::move(table), selected);
  finish_account(table, account);
  return table;
}

}  // namespace tabrivo::cleaning
