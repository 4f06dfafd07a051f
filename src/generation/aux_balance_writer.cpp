#include "generation/aux_balance_writer.h"

#include <fmt/format.h>

#include <array>

#include "common/domain_texts.h"
#include "generation/formula_values.h"
#include "generation/import_format.h"
#include "generation/sheet_writing.h"

namespace tabrivo::generation {
namespace {

// A C D E F, then the balance columns of the style.
constexpr std::array<std::uint32_t, 9> kSignedColumns = {1, 3, 4, 5, 6, 8, 9, 10, 11};  // H I J K
constexpr std::array<std::uint32_t, 11> kDirectionColumns = {1, 3, 4, 5, 6, 10, 11, 12, 13, 16, 17};  // J K L M P Q
constexpr std::array<std::uint32_t, 11> kTwoColumns = {1, 3, 4, 5, 6, 8, 9, 11, 12, 13, 14};  // H I K L M N

constexpr std::uint32_t kColumnB = 2;
constexpr std::uint32_t kColumnG = 7;
constexpr std::uint32_t kColumnH = 8;
constexpr std::uint32_t kColumnI = 9;
constexpr std::uint32_t kColumnJ = 10;
constexpr std::uint32_t kColumnN = 14;
constexpr std::uint32_t kColumnO = 15;

// Splits a signed balance with its direction into the `side` column.
std::string split_formula(std::uint32_t r, char direction, char balance, std::string_view side) {
  return fmt::format(R"(=IF(${1}{0}="{3}",IF(${2}{0}>0,{2}{0},0),IF(${2}{0}<0,-{2}{0},0)))", r,
                     direction, balance, side);
}

formula::Value split_result(const formula::Value& direction, const formula::Value& balance, std::string_view side) {
  using namespace formula;
  return stored(choose(equal(direction, text(side)), choose(greater(balance, number(0)), balance, number(0)),
                       choose(less(balance, number(0)), negate(balance), number(0))));
}

// IF($G="贷",credit-debit,debit-credit), G being the looked-up direction.
formula::Value net_result(const formula::Value& direction, const formula::Value& debit, const formula::Value& credit) {
  using namespace formula;
  return choose(equal(direction, text("贷")), subtract(credit, debit), subtract(debit, credit));
}

constexpr detail::LookupCells kNameLookup{0, "A", kColumnB, LookupColumn::Name};
constexpr detail::LookupCells kDirectionLookup{0, "A", kColumnG, LookupColumn::Direction};

}  // namespace

ErrorRows write_auxiliary_sheet(ooxml::Worksheet& sheet, std::string_view balance_style,
                                const RowSlice& rows, const LookupTarget& target) {
  const bool is_two_columns = balance_style == domain::kStyleTwoColumns;
  const bool is_direction = balance_style == domain::kStyleDirectionColumn;
  std::span<const std::uint32_t> positions = kSignedColumns;
  if (is_two_columns) positions = kTwoColumns;
  if (is_direction) positions = kDirectionColumns;

  ErrorRows errors = detail::write_data_columns(sheet, sheet.name(), rows, positions,
                                                detail::IntegerCells::AsText);
  if (rows.column_count() == 0) return errors;

  const std::size_t count = rows.size();
  std::array<std::string, 5> buffers;  // one per value read in a row
  for (std::size_t i = 0; i < count; ++i) {
    const auto r = static_cast<std::uint32_t>(i + kFirstDataRow);
    // The value written from table column k; an empty cell past the table's columns.
    const auto at = [&](std::size_t k, std::string& buffer) {
      return k < rows.column_count()
                 ? detail::written_cell(rows.column(k), rows.source_row(i), detail::IntegerCells::AsText, buffer).value
                 : formula::Value{};
    };
    if (is_direction) {
      // J K, P Q
      const formula::Value j = at(5, buffers[0]), k = at(6, buffers[1]), p = at(9, buffers[2]),
                           q = at(10, buffers[3]);
      detail::set_amount_formula(sheet, r, kColumnH, split_formula(r, 'J', 'K', "借"), split_result(j, k, "借"));
      detail::set_amount_formula(sheet, r, kColumnI, split_formula(r, 'J', 'K', "贷"), split_result(j, k, "贷"));
      detail::set_amount_formula(sheet, r, kColumnN, split_formula(r, 'P', 'Q', "借"), split_result(p, q, "借"));
      detail::set_amount_formula(sheet, r, kColumnO, split_formula(r, 'P', 'Q', "贷"), split_result(p, q, "贷"));
    } else if (is_two_columns) {
      // G is looked up, so without the balance there is no result to store.
      const formula::Value g = target.result(at(0, buffers[4]), LookupColumn::Direction);
      const bool known = target.balance != nullptr;
      // H I, M N
      const formula::Value h = at(5, buffers[0]), i_ = at(6, buffers[1]), m = at(9, buffers[2]),
                           n = at(10, buffers[3]);
      detail::set_amount_formula(sheet, r, kColumnJ, fmt::format(R"(=IF($G{0}="贷",I{0}-H{0},H{0}-I{0}))", r),
                                 known ? net_result(g, h, i_) : formula::Value{});
      detail::set_amount_formula(sheet, r, kColumnO, fmt::format(R"(=IF($G{0}="贷",N{0}-M{0},M{0}-N{0}))", r),
                                 known ? net_result(g, m, n) : formula::Value{});
    }
    detail::set_lookup(sheet, rows, i, r, target, kNameLookup);
    detail::set_lookup(sheet, rows, i, r, target, kDirectionLookup);
  }
  return errors;
}

}  // namespace tabrivo::generation
