#include "generation/balance_writer.h"

#include <fmt/format.h>

#include <array>

#include "common/domain_texts.h"
#include "generation/import_format.h"

namespace tabrivo::generation {
namespace {

// Sheet columns (A = 1) of the table columns, by position.
constexpr std::array<std::uint32_t, 7> kSignedColumns = {2, 3, 6, 7, 8, 9, 10};  // B C F G H I J
constexpr std::array<std::uint32_t, 9> kTwoPartColumns = {2, 3, 6, 7, 8, 10, 11, 12, 13};  // B C F G H J K L M

constexpr std::uint32_t kColumnA = 1;
constexpr std::uint32_t kColumnI = 9;
constexpr std::uint32_t kColumnK = 11;
constexpr std::uint32_t kColumnN = 14;
constexpr std::uint32_t kColumnO = 15;

std::string check_formula(std::uint32_t r, char opening, char debit, char credit, char closing) {
  return fmt::format(
      R"(=IF(F{0}="借",IF(ABS({1}{0}+{2}{0}-{3}{0}-{4}{0})<0.01,"","不平衡"),IF(ABS({1}{0}-{2}{0}+{3}{0}-{4}{0})<0.01,"","不平衡")))",
      r, opening, debit, credit, closing);
}

}  // namespace

ErrorRows write_balance_sheet(ooxml::Worksheet& sheet, std::string_view balance_style,
                              const table::Table& balance) {
  const bool is_signed = balance_style == domain::kStyleSigned;
  const bool is_direction = balance_style == domain::kStyleDirectionColumn;
  const std::span<const std::uint32_t> positions =
      is_signed ? std::span<const std::uint32_t>(kSignedColumns)
                : std::span<const std::uint32_t>(kTwoPartColumns);
  ErrorRows errors = detail::write_data_columns(sheet, kBalanceSheetName, RowSlice::all(balance),
                                                positions, detail::IntegerCells::AsError);
  if (balance.column_count() == 0) return errors;

  for (std::size_t i = 0; i < balance.row_count(); ++i) {
    const auto r = static_cast<std::uint32_t>(i + kFirstDataRow);
    sheet.set_text(r, kColumnA, fmt::format("{}", i + 1));
    if (is_signed) {
      sheet.set_formula(r, kColumnK, check_formula(r, 'G', 'H', 'I', 'J'));
      continue;
    }
    if (is_direction) {
      detail::set_amount_formula(sheet, r, kColumnI, fmt::format("=IF($F{0}=G{0},H{0},-H{0})", r));
      detail::set_amount_formula(sheet, r, kColumnN, fmt::format("=IF($F{0}=L{0},M{0},-M{0})", r));
    } else {
      detail::set_amount_formula(sheet, r, kColumnI,
                                 fmt::format(R"(=IF($F{0}="贷",H{0}-G{0},G{0}-H{0}))", r));
      detail::set_amount_formula(sheet, r, kColumnN,
                                 fmt::format(R"(=IF($F{0}="贷",M{0}-L{0},L{0}-M{0}))", r));
    }
    sheet.set_formula(r, kColumnO, check_formula(r, 'I', 'J', 'K', 'N'));
  }
  return errors;
}

}  // namespace tabrivo::generation
