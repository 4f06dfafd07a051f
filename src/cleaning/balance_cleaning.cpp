#include "cleaning/balance_cleaning.h"

#include <array>
#include <optional>
#include <span>
#include <vector>

#include "cleaning/amount_column.h"
#include "cleaning/column_checks.h"
#include "cleaning/mapped_table.h"
#include "cleaning/row_accounting.h"
#include "common/domain_texts.h"
#include "common/text.h"
#include "table/column_builder.h"

namespace tabrivo::cleaning {
namespace {

constexpr std::string_view kName = "科目名称";
constexpr std::string_view kDirection = "借贷方向";
constexpr std::string_view kCredit = "贷";
constexpr std::string_view kDebit = "借";

// Accounts that reduce another account carry the opposite direction of their
// class, whatever the sheet says; the debit list runs second and so wins.
constexpr std::array<std::string_view, 6> kCreditContraWords = {
    "累计折旧", "累计摊销", "坏账准备", "跌价准备", "减值准备", "商品进销差价"};
constexpr std::array<std::string_view, 15> kDebitContraWords = {
    "进项税额",   "销项税额抵减",   "已交税金",       "减免税额",
    "出口抵减内销产品应纳税额",     "转出未交增值税", "衍生工具",
    "套期工具",   "被套期项目",     "提取",           "应付现金股利或利润",
    "转作股本的利润", "盈余公积补亏", "利润归还投资", "库存股"};

struct StyleColumns {
  std::vector<std::string> kept;     // the result's columns, in order
  std::vector<std::string> amounts;  // converted with the amount rule
};

StyleColumns style_columns(std::string_view style) {
  if (style == domain::kStyleTwoColumns) {
    return {to_names({kAccountCode, kName, kDirection, "期初余额借方数", "期初余额贷方数",
                      kDebitTurnover, kCreditTurnover, "期末余额借方数", "期末余额贷方数"}),
            to_names({"期初余额借方数", "期初余额贷方数", "期末余额借方数", "期末余额贷方数"})};
  }
  if (style == domain::kStyleDirectionColumn) {
    return {to_names({kAccountCode, kName, kDirection, "期初方向", "期初余额", kDebitTurnover,
                      kCreditTurnover, "期末方向", "期末余额"}),
            to_names({"期初余额", "期末余额"})};
  }
  return {to_names({kAccountCode, kName, kDirection, "期初数", kDebitTurnover, kCreditTurnover,
                    "期末数"}),
          to_names({"期初数", "期末数"})};
}

bool is_numeric_at_front(std::string_view text) noexcept {
  std::size_t pos = 0;
  return !text.empty() && common::is_numeric(common::next_code_point(text, pos));
}

bool is_numeric_at_back(std::string_view text) noexcept {
  if (text.empty()) return false;
  std::size_t start = text.size() - 1;
  while (start > 0 && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80) --start;
  std::size_t pos = start;
  const char32_t last = common::next_code_point(text, pos);
  return pos == text.size() && common::is_numeric(last);
}

// Keeps each row whose code differs from the code of the row directly above.
std::vector<std::uint8_t> first_of_each_run(const table::Column& codes) {
  std::vector<std::uint8_t> keep(codes.size(), 1);
  for (std::size_t row = 1; row < codes.size(); ++row) {
    if (codes.text_at(row) == codes.text_at(row - 1)) keep[row] = 0;
  }
  return keep;
}

// Applies one list of contra words: for each word found in a name, every
// code that begins with the code of its first row gets `direction`.
void mark_contra_accounts(std::span<const std::string_view> codes, std::span<const std::string_view> names,
                          std::span<const std::string_view> words, std::string_view direction,
                          std::vector<std::string_view>& overrides) {
  for (const std::string_view word : words) {
    std::optional<std::string_view> prefix;
    for (std::size_t row = 0; row < names.size() && !prefix; ++row) {
      if (names[row].find(word) != std::string_view::npos) prefix = codes[row];
    }
    if (!prefix) continue;
    for (std::size_t row = 0; row < codes.size(); ++row) {
      if (codes[row].starts_with(*prefix)) overrides[row] = direction;
    }
  }
}

table::Column with_contra_directions(const table::Table& sorted) {
  const table::Column& code_column = sorted.column(kAccountCode);
  const table::Column& name_column = sorted.column(kName);
  std::vector<std::string_view> codes(sorted.row_count());
  std::vector<std::string_view> names(sorted.row_count());
  for (std::size_t row = 0; row < sorted.row_count(); ++row) {
    codes[row] = code_column.text_at(row);
    if (!name_column.is_missing(row)) names[row] = name_column.text_at(row);
  }
  const auto overrides = contra_directions(codes, names);

  const table::Column& directions = sorted.column(kDirection);
  table::TextColumnBuilder builder(std::string(kDirection), sorted.row_count());
  for (std::size_t row = 0; row < sorted.row_count(); ++row) {
    if (!overrides[row].empty()) {
      builder.append(overrides[row]);
    } else if (directions.is_missing(row)) {
      builder.append_missing();
    } else {
      builder.append(directions.text_at(row));
    }
  }
  return std::move(builder).finish();
}

}  // namespace

std::vector<std::string_view> contra_directions(std::span<const std::string_view> codes,
                                                std::span<const std::string_view> names) {
  std::vector<std::string_view> overrides(codes.size());
  mark_contra_accounts(codes, names, kCreditContraWords, kCredit, overrides);
  mark_contra_accounts(codes, names, kDebitContraWords, kDebit, overrides);
  return overrides;
}

namespace detail {

bool has_code_shape(std::string_view code) noexcept {
  return is_numeric_at_front(code) && is_numeric_at_back(code);
}

}  // namespace detail

table::Table clean_balance(table::Table mapped, std::string_view balance_style,
                           common::RowAccount* account) {
  const StyleColumns style = style_columns(balance_style);
  const bool derives_closing_direction =
      require_balance_columns(mapped, style.kept, balance_style, domain::kSheetBalance);

  // Code shape: drops title, header, subtotal and blank rows.
  std::vector<std::uint8_t> shaped(mapped.row_count());
  const table::Column& raw_codes = mapped.column(kAccountCode);
  for (std::size_t row = 0; row < shaped.size(); ++row) {
    shaped[row] = detail::has_code_shape(raw_codes.text_at(row)) ? 1 : 0;
  }
  count_removed(mapped, shaped, rules::kNotACode, account);
  table::Table table = keep_rows(std::move(mapped), shaped);

  // Repeated codes, first pass: adjacent repeats in sheet order.
  const auto first_in_sheet = first_of_each_run(table.column(kAccountCode));
  count_removed(table, first_in_sheet, rules::kRepeatedCode, account);
  table = keep_rows(std::move(table), first_in_sheet);

  const std::array<table::SortKey, 1> by_code = {table::SortKey{std::string(kAccountCode)}};
  table = sort_rows(std::move(table), by_code);
  table.replace_column(with_contra_directions(table));

  // Second pass: after the stable sort, repeats are adjacent and the first of
  // each is the one that came first in the sheet. The rows stay in code
  // order, so the second sort by code would change nothing.
  const auto first_in_order = first_of_each_run(table.column(kAccountCode));
  count_removed(table, first_in_order, rules::kRepeatedCode, account);
  table = keep_rows(std::move(table), first_in_order);

  if (derives_closing_direction) {
    table::Column closing = table.column("期初方向");
    closing.set_name("期末方向");
    table.add_column(std::move(closing));
  }
  for (const auto& name : style.amounts) convert_amount_column(table, name);
  const auto selected = with_source_row(style.kept, table);
  table = select_columns(std::move(table), selected);
  finish_account(table, account);
  return table;
}

}  // namespace tabrivo::cleaning
