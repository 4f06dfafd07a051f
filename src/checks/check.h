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

enum class Status { Pass, Warning, Fail };

// "pass", "warning" or "fail", as the run record and the pages name them.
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
};

struct CheckCounts {
  std::size_t passed = 0;
  std::size_t warnings = 0;
  std::size_t failed = 0;
};

CheckCounts count_statuses(const std::vector<Check>& checks) noexcept;

}  // namespace tabrivo::checks
