// The steps of a mapping: a list of operations applied in order to a
// sheet's rows (after the top and bottom rows are removed, before the
// empty-code and keyword filters) that reshape layouts a column mapping
// cannot express. Read from the JSON a job file or a page sends:
//
//   {"op": "fillDown", "columns": [3, 4]}
//   {"op": "splitByDirection", "amount": 7, "direction": 6, "debit": ["借"],
//    "credit": ["贷"], "into": ["借方发生额", "贷方发生额"]}
//   {"op": "splitCodeName", "column": 0, "into": ["科目编号", "科目名称"]}
//   {"op": "splitVoucher", "column": 5, "into": ["凭证种类", "凭证编号"]}
//   {"op": "keepRows" | "dropRows", "column": 2,
//    "equals": ["人民币"] | "empty": true | "pattern": "合计|小计"}
//   {"op": "constant", "value": "记", "into": ["凭证种类"]}
//   {"op": "period", "column": 4, "into": ["会计年", "会计月"]}
//
// Columns are the sheet's 0-based column numbers; the fields a step names in
// "into" become new columns after the sheet's own.
#pragma once

#include <re2/re2.h>

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "common/display_error.h"
#include "common/json.h"

namespace tabrivo::steps {

inline constexpr std::size_t kMaxSteps = 100;
// A step's texts are words and fixed values, copied into every row they
// fill: bounded so that a list of steps cannot grow a sheet by gigabytes.
inline constexpr std::size_t kMaxStepTextCharacters = 200;
inline constexpr std::size_t kMaxStepPatternCharacters = 1000;
inline constexpr std::size_t kMaxStepTexts = 100;

struct FillDown {
  std::vector<std::size_t> columns;
};

struct SplitByDirection {
  std::size_t amount = 0;
  std::size_t direction = 0;
  std::vector<std::string> debit_words;
  std::vector<std::string> credit_words;
};

struct SplitCodeName {
  std::size_t column = 0;
};

struct SplitVoucher {
  std::size_t column = 0;
};

struct RowFilter {
  enum class Match { Equals, Empty, NonEmpty, Pattern };
  bool keep = true;  // keepRows, else dropRows
  std::size_t column = 0;
  Match match = Match::Equals;
  std::vector<std::string> equals;
  std::shared_ptr<const RE2> pattern;
};

struct Constant {
  std::string value;
};

struct Period {
  std::size_t column = 0;
};

using Operation =
    std::variant<FillDown, SplitByDirection, SplitCodeName, SplitVoucher, RowFilter, Constant, Period>;

struct Step {
  std::string member;  // where it was read: steps[2]
  Operation operation;
  std::vector<std::string> into;  // the fields of the columns it adds
  // Every column the step reads, with the member that names it, so a column
  // beyond the sheet is reported where it was written.
  std::vector<std::pair<std::string, std::size_t>> columns;
};

// A wrong step: what() is the full message, member() the path of the member
// that is wrong (steps[2].pattern) and problem() what is wrong with it, so a
// caller can put its own place (file, mapping) in front.
class StepError : public common::DisplayError {
 public:
  StepError(std::string member, std::string problem);
  const std::string& member() const noexcept { return member_; }
  const std::string& problem() const noexcept { return problem_; }

 private:
  std::string member_;
  std::string problem_;
};

// Whether a field may be filled by a step on this sheet type.
using FieldFilter = std::function<bool(std::string_view field)>;

// Reads and checks a "steps" list. Throws StepError naming the member
// (prefixed by `where`, e.g. "steps") for an unknown op or member, a wrong
// type, a field `is_field` refuses or an earlier step already fills, or a
// pattern RE2 refuses.
std::vector<Step> read_steps(const Json& steps, std::string_view where, const FieldFilter& is_field);

// Throws StepError when a step reads a column at or beyond `column_count`.
void check_columns(const std::vector<Step>& steps, std::size_t column_count);

}  // namespace tabrivo::steps
