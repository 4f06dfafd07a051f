#include "generation/voucher_writer.h"

#include <array>

#include "generation/sheet_writing.h"

namespace tabrivo::generation {
namespace {

// B C D E F G H L P Q
constexpr std::array<std::uint32_t, 10> kColumns = {2, 3, 4, 5, 6, 7, 8, 12, 16, 17};
constexpr std::uint32_t kColumnM = 13;  // the account name looked up by L
constexpr detail::LookupCells kNameLookup{7, "L", kColumnM, LookupColumn::Name};

}  // namespace

ErrorRows write_voucher_sheet(ooxml::Worksheet& sheet, std::uint32_t sheet_number,
                              const RowSlice& rows, const LookupTarget& target,
                              std::size_t rows_per_sheet) {
  return detail::write_line_sheet(sheet, sheet_number, rows, target, rows_per_sheet, kColumns,
                                  kNameLookup);
}

}  // namespace tabrivo::generation
