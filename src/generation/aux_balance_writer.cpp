#include "generation/aux_balance_writer.h"

#include <fmt/format.h>

#include <array>

#include "common/domain_texts.h"
#include "generation/import_format.h"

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
  if (rows.table.column_count() == 0) return errors;

  const std::string reference = balance_sheet_reference(target);
  const std::size_t count = rows.size();
  for (std::size_t i = 0; i < count; ++i) {
    const auto r = static_cast<std::uint32_t>(i + kFirstDataRow);
    if (is_direction) {
      detail::set_amount_formula(sheet, r, kColumnH, split_formula(r, 'J', 'K', "借"));
      detail::set_amount_formula(sheet, r, kColumnI, split_formula(r, 'J', 'K', "贷"));
      detail::set_amount_formula(sheet, r, kColumnN, split_formula(r, 'P', 'Q', "借"));
      detail::set_amount_formula(sheet, r, kColumnO, split_formula(r, 'P', 'Q', "贷"));
    } else if (is_two_columns) {
      detail::set_amount_formula(sheet, r, kColumnJ,
                                 fmt::format(R"(=IF($G{0}="贷",I{0}-H{0},H{0}-I{0}))", r));
      detail::set_amount_formula(sheet, r, kColumnO,
                                 fmt::format(R"(=IF($G{0}="贷",N{0}-M{0},M{0}-N{0}))", r));
    }
    sheet.set_formula(r, kColumnB, lookup_formula(reference, "A", "C", r));
    sheet.set_formula(r, kColumnG, lookup_formula(reference, "A", "F", r));
  }
  return errors;
}

}  // namespace tabrivo::generation
