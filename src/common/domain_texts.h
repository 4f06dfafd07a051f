// The literal texts that name sheet types and balance styles. Pages send them
// unchanged and the back end compares them exactly, so they live in one place.
#pragma once

#include <array>
#include <string_view>

namespace tabrivo::domain {

// Sheet types a source workbook can be given on the workflow page.
inline constexpr std::string_view kSheetBalance = "科目余额表";
inline constexpr std::string_view kSheetJournal = "序时账";
inline constexpr std::string_view kSheetAuxBalance = "辅助科目余额表";
inline constexpr std::string_view kSheetAuxDetail = "辅助明细账";
inline constexpr std::array<std::string_view, 4> kSheetTypes = {
    kSheetBalance, kSheetJournal, kSheetAuxBalance, kSheetAuxDetail};

// Balance styles: how the account balance table shows the balance direction.
inline constexpr std::string_view kStyleTwoColumns = "余额分借贷两列";
inline constexpr std::string_view kStyleDirectionColumn = "余额以借贷列反应方向";
inline constexpr std::string_view kStyleSigned = "余额以正负反应借贷方向";
inline constexpr std::array<std::string_view, 3> kBalanceStyles = {
    kStyleTwoColumns, kStyleDirectionColumn, kStyleSigned};

}  // namespace tabrivo::domain
