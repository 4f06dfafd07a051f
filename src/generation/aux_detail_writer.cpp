#include "generation/aux_detail_writer.h"

#include <fmt/format.h>

#include <array>

#include "generation/import_format.h"

namespace tabrivo::generation {
namespace {

// B C D E F G H I K L M N P Q
constexpr std::array<std::uint32_t, 14> kColumns = {2, 3, 4, 5, 6, 7, 8, 9, 11, 12, 13, 14, 16, 17};
constexpr std::uint32_t kColumnA = 1;
constexpr std::uint32_t kColumnJ = 10;

}  // namespace

ErrorRows write_subsidiary_sheet(ooxml::Worksheet& sheet, std::uint32_t sheet_number,
                                 const RowSlice& rows, const LookupTarget& target,
                                 std::size_t rows_per_sheet) {
  ErrorRows errors = detail::write_data_columns(sheet, sheet.name(), rows, kColumns,
                                                detail::IntegerCells::AsText);
  if (rows.table.column_count() == 0) return errors;

  const std::string reference = balance_sheet_reference(target);
  std::size_t line = (static_cast<std::size_t>(sheet_number) - 1) * rows_per_sheet + 1;
  const std::size_t count = rows.size();
  for (std::size_t i = 0; i < count; ++i, ++line) {
    const auto r = static_cast<std::uint32_t>(i + kFirstDataRow);
    sheet.set_text(r, kColumnA, fmt::format("{}", line));
    sheet.set_formula(r, kColumnJ, lookup_formula(reference, "I", "C", r));
  }
  return errors;
}

}  // namespace tabrivo::generation
