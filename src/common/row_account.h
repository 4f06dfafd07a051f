// What a cleaning did with the rows of one source sheet: how many the sheet
// had, how many each rule removed (with the first few sheet row numbers, as a
// spreadsheet shows them), how many were kept and the turnover totals of
// each, so that every row read is accounted for. The cleanings fill it, the
// store keeps it beside the cleaned table, the checks and the reports read it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tabrivo::common {

// Row numbers kept per rule: enough to find the rows, few enough to list.
inline constexpr std::size_t kFirstRowsListed = 5;

struct TurnoverTotals {
  double debit = 0;
  double credit = 0;
};

struct RemovedRows {
  std::string rule;  // the Chinese name of the rule, as the user knows it
  std::size_t count = 0;
  std::vector<std::uint32_t> first_rows;
  TurnoverTotals amounts;  // of the removed rows, where they carry turnover columns

  void add(std::uint32_t sheet_row, double debit = 0, double credit = 0) {
    ++count;
    if (first_rows.size() < kFirstRowsListed) first_rows.push_back(sheet_row);
    amounts.debit += debit;
    amounts.credit += credit;
  }
};

// The period a sheet names in its title rows ("期间：2023年1期至2023年12期",
// "2023年度") or in a 期间/年度 column: from year and month to year and
// month, a month 0 where the text gives none.
// Where a sheet states its period: a title row (or the first row under a
// 期间 heading), else its sheet name, else its file name.
enum class PeriodOrigin { Title, SheetName, FileName };

struct SheetPeriod {
  std::uint32_t first_year = 0;
  std::uint32_t first_month = 0;
  std::uint32_t last_year = 0;
  std::uint32_t last_month = 0;
  std::string text;  // the cell, sheet name or file name it was read from
  std::uint32_t sheet_row = 0;  // 0 unless read from a title row
  PeriodOrigin origin = PeriodOrigin::Title;
};

struct RowAccount {
  std::string file;        // the source path as the page sent it
  std::string sheet;       // the sheet name when known, else empty
  std::string sheet_type;  // 科目余额表, 序时账, 辅助科目余额表, 辅助明细账
  std::optional<std::uint64_t> page_year;  // the year set on the mapping page
  // What the rows removed at the top (or a 期间 column) say the period is.
  std::optional<SheetPeriod> period;
  // The column mapping the page confirmed, as JSON text, for the run record
  // ("" when the caller keeps its own record of it).
  std::string mapping;
  // Set by the caller when steps reshaped the grid before the cleaning: the
  // row (from 1) in the unstepped grid of each grid row, and the grid's rows
  // before the steps. Rows missing from the list were dropped by a step.
  std::vector<std::uint32_t> grid_rows;
  // The sheet row of the grid's first row: a sheet's used range may start
  // below row 1, and the examples name rows as the spreadsheet shows them.
  std::uint32_t first_sheet_row = 1;
  std::size_t sheet_rows_before_steps = 0;
  std::size_t rows_in_sheet = 0;
  std::vector<RemovedRows> removed;  // in the order the rules apply
  std::size_t rows_written = 0;
  TurnoverTotals read;     // of the rows between the top and bottom rows removed
  TurnoverTotals written;  // of the rows kept
  // The sheet's own total row (合计/总计), when one was removed and its
  // amounts read as numbers.
  std::optional<TurnoverTotals> total_row;
  std::uint32_t total_row_number = 0;
  // The sheet row of each kept row, in the cleaned table's order.
  std::vector<std::uint32_t> source_rows;

  // The entry of `rule`, added at the end when it is not there yet.
  RemovedRows& rule(std::string_view name) {
    for (auto& entry : removed) {
      if (entry.rule == name) return entry;
    }
    removed.push_back({std::string(name), 0, {}, {}});
    return removed.back();
  }
};

}  // namespace tabrivo::common
