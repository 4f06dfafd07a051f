// One check of a conversion's books and rows: what it found, how serious
// that is, and a few rows that show it. The window, the batch summary, the
// run record and the HTML report all show these same values.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tabrivo::checks {

// NotChecked: the check had nothing to compare (no accounts, no period on
// either side, …), so it says neither that the books agree nor that they
// do not; the finding gives the reason. It is never counted as a pass.
enum class Status { Pass, Warning, Fail, NotChecked };

// "pass", "warning", "fail" or "not_checked", as the run record and the
// pages name them.
std::string_view status_name(Status status) noexcept;

inline constexpr std::size_t kMaxExamples = 20;

// A row that shows a finding. `row` is the sheet row as a spreadsheet shows
// it, 0 when the finding concerns no single row (a total).
struct Example {
  std::string file;
  std::string sheet;
  std::uint32_t row = 0;
  std::string code;
  std::string amounts;  // the amounts compared, as one short text
};

struct Check {
  std::string id;
  Status status = Status::Pass;
  std::string title;    // Chinese, names what is checked
  std::string finding;  // Chinese, one line
  std::vector<Example> examples;  // at most kMaxExamples
  std::size_t cases = 0;          // how many cases were found, listed or not

  // Counts a case and keeps its example while there is room.
  void add_case(Example example);
  // Marks the check as having compared nothing, `reason` saying why.
  void not_checked(std::string_view reason);
};

struct CheckCounts {
  std::size_t passed = 0;
  std::size_t warnings = 0;
  std::size_t failed = 0;
  std::size_t not_checked = 0;
};

CheckCounts count_statuses(const std::vector<Check>& checks) noexcept;

}  // namespace tabrivo::checks
