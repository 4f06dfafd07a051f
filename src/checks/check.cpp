/*
 * Keeps the findings of a check and tallies statuses; add_case leaves the status alone, so the
 * check that calls it must set it.
 */
#include "checks/check.h"

namespace tabrivo::checks {

// outcome_status compares these names as text, so a changed name changes the exit status.
std::string_view status_name(Status status) noexcept {
  switch (status) {
    case Status::Pass:
      return "pass";
    case Status::Warning:
      return "warning";
    case Status::Fail:
      return "fail";
    case Status::NotChecked:
      return "not_checked";
  }
  return "fail";
}

void Check::add_case(Example example) {
  ++cases;
  // With 25 cases, cases is 25 and the first 20 examples are kept.
  if (examples.size() < kMaxExamples) examples.push_back(std::move(example));
}

void Check::not_checked(std::string_view reason) {
  status = Status::NotChecked;
  finding = reason;
}

CheckCounts count_statuses(const std::vector<Check>& checks) noexcept {
  CheckCounts counts;
  for (const auto& check : checks) {
    switch (check.status) {
      case Status::Pass:
        ++counts.passed;
        break;
      case Status::Warning:
        ++counts.warnings;
        break;
      case Status::Fail:
        ++counts.failed;
        break;
      case Status::NotChecked:
        ++counts.not_checked;
        break;
    }
  }
  return counts;
}

}  // namespace tabrivo::checks
