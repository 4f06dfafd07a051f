/*
 * Fills the balance sheet and stores beside each formula the result worked out from the same
 * values. The table columns are written first, by position for the given style, and then each row
 * gets its line number and formulas. In the two-part styles the signed opening and closing
 * balances are worked out first, because the balance check reads them. Each formula text has a
 * counterpart built from formula operations, and the two must change together.
 */
#include "generation/balance_writer.h"

#include <fmt/format.h>

#include <array>

#include "common/domain_texts.h"
#include "generation/formula_values.h"
#include "generation/import_format.h"

namespace tabrivo::generation {
namespace {

// Sheet columns (A = 1) of the table columns, by position.
constexpr std::array<std::uint32_t, 7> kSignedColumns = {2, 3, 6, 7, 8, 9, 10};  // B C F G H I J
constexpr std::array<std::uint32_t, 9> kTwoPartColumns = {2, 3, 6, 7, 8, 10, 11, 12, 13};  // B C F G H J K L M

constexpr std::uint32_t kColumnA = 1;
constexpr std::uint32_t kColumnI = 9;
// A formula column in the signed style but a data column in the two-part styles.
constexpr std::uint32_t kColumnK = 11;
constexpr std::uint32_t kColumnN = 14;
constexpr std::uint32_t kColumnO = 15;

// The letters name the four amount columns, since the styles keep them in different places. On a
// "借" row 100 + 50 - 30 - 120 is 0 and passes; on any other row debit lowers the balance, so 100 -
// 50 + 30 - 80 passes.
std::string check_formula(std::uint32_t r, char opening, char debit, char credit, char closing) {
  return fmt::format(
      R"(=IF(F{0}="借",IF(ABS({1}{0}+{2}{0}-{3}{0}-{4}{0})<0.01,"","不平衡"),IF(ABS({1}{0}-{2}{0}+{3}{0}-{4}{0})<0.01,"","不平衡")))",
      r, opening, debit, credit, closing);
}

// The result of check_formula for the values of its cells.
formula::Value check_result(const formula::Value& direction, const formula::Value& opening,
                            const formula::Value& debit, const formula::Value& credit,
                            const formula::Value& closing) {
  using namespace formula;
  const auto verdict = [](const Value& difference) {
    return choose(less(absolute(difference), number(0.01)), text(""), text("不平衡"));
  };
  // The operations follow the order of the formula text, so rounding falls the same way. An amount
  // holding text turns the result into #VALUE!.
  return choose(equal(direction, text("借")), verdict(subtract(subtract(add(opening, debit), credit), closing)),
                verdict(subtract(add(subtract(opening, debit), credit), closing)));
}

// IF($F=G,H,-H): a balance signed by comparing its direction with the account's.
formula::Value signed_by_direction(const formula::Value& account_direction, const formula::Value& direction,
                                   const formula::Value& balance) {
  using namespace formula;
  // The chosen balance may be an empty cell, which stored turns into the 0 a formula shows.
  return stored(choose(equal(account_direction, direction), balance, negate(balance)));
}

// IF($F="贷",credit-debit,debit-credit): the net balance on the account's own side.
formula::Value net_on_own_side(const formula::Value& account_direction, const formula::Value& debit,
                               const formula::Value& credit) {
  using namespace formula;
  // Subtraction gives a number or an error, never an empty value, so stored isn't needed here.
  return choose(equal(account_direction, text("贷")), subtract(credit, debit), subtract(debit, credit));
}

}  // namespace

ErrorRows write_balance_sheet(ooxml::Worksheet& sheet, std::string_view balance_style,
                              const table::Table& balance) {
  const bool is_signed = balance_style == domain::kStyleSigned;
  const bool is_direction = balance_style == domain::kStyleDirectionColumn;
  // Both remaining styles share one column layout and differ only in their formulas.
  const std::span<const std::uint32_t> positions =
      is_signed ? std::span<const std::uint32_t>(kSignedColumns)
                : std::span<const std::uint32_t>(kTwoPartColumns);
  ErrorRows errors = detail::write_data_columns(sheet, kBalanceSheetName, RowSlice::all(balance),
                                                positions, detail::IntegerCells::AsError);
  // Without columns the rows get neither line numbers nor formulas.
  if (balance.column_count() == 0) return errors;

  const auto& columns = balance.columns();
  std::string unused;
  for (std::size_t i = 0; i < balance.row_count(); ++i) {
    const auto r = static_cast<std::uint32_t>(i + kFirstDataRow);
    // The value written from table column k; an empty cell past the table's columns.
    const auto at = [&](std::size_t k) {
      // Uses the same IntegerCells setting as write_data_columns, so the stored results rest on
      // the values the sheet holds.
      return k < columns.size()
                 ? detail::written_cell(columns[k], i, detail::IntegerCells::AsError, unused).value
                 : formula::Value{};
    };
    sheet.set_text(r, kColumnA, fmt::format("{}", i + 1));
    const formula::Value direction = at(2);  // F
    if (is_signed) {
      sheet.set_formula(r, kColumnK, check_formula(r, 'G', 'H', 'I', 'J'),
                        check_result(direction, at(3), at(4), at(5), at(6)));
      continue;
    }
    // G H J K L M
    const formula::Value g = at(3), h = at(4), j = at(5), k = at(6), l = at(7), m = at(8);
    formula::Value opening;
    formula::Value closing;
    if (is_direction) {
      // With 借 in F, 贷 in G and 100 in H, the opening balance becomes -100.
      opening = signed_by_direction(direction, g, h);
      closing = signed_by_direction(direction, l, m);
      detail::set_amount_formula(sheet, r, kColumnI, fmt::format("=IF($F{0}=G{0},H{0},-H{0})", r), opening);
      detail::set_amount_formula(sheet, r, kColumnN, fmt::format("=IF($F{0}=L{0},M{0},-M{0})", r), closing);
    } else {
      // With 贷 in F, 30 in G and 100 in H, the opening balance becomes 70.
      opening = net_on_own_side(direction, g, h);
      closing = net_on_own_side(direction, l, m);
      detail::set_amount_formula(sheet, r, kColumnI,
                                 fmt::format(R"(=IF($F{0}="贷",H{0}-G{0},G{0}-H{0}))", r), opening);
      detail::set_amount_formula(sheet, r, kColumnN,
                                 fmt::format(R"(=IF($F{0}="贷",M{0}-L{0},L{0}-M{0}))", r), closing);
    }
    sheet.set_formula(r, kColumnO, check_formula(r, 'I', 'J', 'K', 'N'),
                      check_result(direction, opening, j, k, closing));
  }
  return errors;
}

}  // namespace tabrivo::generation
