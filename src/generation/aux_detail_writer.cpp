#include "generation/aux_detail_writer.h"

#include <array>

#include "generation/sheet_writing.h"

namespace tabrivo::generation {
namespace {

// B C D E F G H I K L M N P Q
constexpr std::array<std::uint32_t, 14> kColumns = {2, 3, 4, 5, 6, 7, 8, 9, 11, 12, 13, 14, 16, 17};
constexpr std::uint32_t kColumnJ = 10;  // the account name looked up by I
constexpr detail::LookupCells kNameLookup{7, "I", kColumnJ, LookupColumn::Name};

}  // namespace

ErrorRows write_subsidiary_sheet(ooxml::Worksheet& sheet, std::uint32_t sheet_number,
                                 const RowSlice& rows, const LookupTarget& target,
                                 std::size_t rows_per_sheet) {
  return detail::write_line_sheet(sheet, sheet_number, rows, target, rows_per_sheet, kColumns,
                                  kNameLookup);
}

}  // namespace tabrivo::generation
