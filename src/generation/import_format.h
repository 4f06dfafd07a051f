// Fixed facts of the import workbook shared by the generation run and the
// four sheet writers: sheet names, where the header and the data are.
#pragma once

#include <cstdint>
#include <string_view>

namespace tabrivo::generation {

inline constexpr std::string_view kBalanceSheetName = "科目余额表-1";
inline constexpr std::string_view kVoucherSheetName = "凭证表-1";
inline constexpr std::string_view kAuxBalanceSheetName = "核算项目余额表-1";
inline constexpr std::string_view kAuxDetailSheetName = "核算项目明细表-1";
// Names of further sheets: prefix followed by the sheet number 2, 3, ...
inline constexpr std::string_view kVoucherSheetPrefix = "凭证表-";
inline constexpr std::string_view kAuxBalanceSheetPrefix = "核算项目余额表-";
inline constexpr std::string_view kAuxDetailSheetPrefix = "核算项目明细表-";

inline constexpr std::uint32_t kHeaderRow = 4;
inline constexpr std::uint32_t kFirstDataRow = 5;

}  // namespace tabrivo::generation
