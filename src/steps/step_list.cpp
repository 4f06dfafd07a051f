/*
 * Turns the JSON step list into checked Step values and stops at the first mistake with a
 * StepError that names the member's path. read_steps passes each element to read_step, which looks
 * the op up in kOps, refuses members that op does not take, and pulls the rest through a
 * StepReader. One set of filled fields is shared by the whole list, so no two steps can produce
 * the same column. Column numbers are only collected here; check_columns compares them with the
 * sheet's width in a separate call.
 */
#include "steps/step_list.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <set>

#include "steps/steps_texts.h"

namespace tabrivo::steps {
namespace {

// Members each op accepts besides "op"; anything else is refused, so a
// misspelt member never runs as a silently different step.
struct OpMembers {
  std::string_view op;
  std::vector<std::string_view> members;
};

// A new op needs an entry here and its own branch in read_step: the last branch there takes
// whatever op is left and reads it as a period.
const std::array<OpMembers, 8> kOps = {{
    {"fillDown", {"columns"}},
    {"splitByDirection", {"amount", "direction", "debit", "credit", "into"}},
    {"splitCodeName", {"column", "into"}},
    {"splitVoucher", {"column", "into"}},
    {"keepRows", {"column", "equals", "empty", "pattern"}},
    {"dropRows", {"column", "equals", "empty", "pattern"}},
    {"constant", {"value", "into"}},
    {"period", {"column", "into"}},
}};

// Accepts both integer forms, since a Json built in code from a signed int is not marked unsigned.
// A fraction form such as 2.0 is refused.
bool is_column_number(const Json& value) {
  return value.is_number_unsigned() || (value.is_number_integer() && value.get<std::int64_t>() >= 0);
}

// Reads the members of one step and builds their paths for errors. It keeps a reference to the
// JSON object, which must outlive the reader.
class StepReader {
 public:
  StepReader(const Json& object, std::string member) : object_(object), member_(std::move(member)) {}

  std::string name(std::string_view key) const { return fmt::format("{}.{}", member_, key); }

  [[noreturn]] void wrong(std::string_view key, std::string problem) const {
    throw StepError(name(key), std::move(problem));
  }

  // nullptr means the member is absent. A member written as JSON null is found, so it fails the
  // type check of its reader instead of getting a default.
  const Json* find(std::string_view key) const {
    const auto found = object_.find(std::string(key));
    return found == object_.end() ? nullptr : &*found;
  }

  const Json& require(std::string_view key) const {
    const Json* value = find(key);
    if (!value) wrong(key, std::string(texts::kMissing));
    return *value;
  }

  // Also records the column with its path in step.columns. A column read without this would escape
  // check_columns.
  std::size_t column(std::string_view key, Step& step) const {
    const Json& value = require(key);
    if (!is_column_number(value)) wrong(key, std::string(texts::kMustBeColumn));
    const auto column = value.get<std::size_t>();
    step.columns.emplace_back(name(key), column);
    return column;
  }

  // The fallback stands in only for an absent member; an empty list is an error even when the
  // member is optional.
  std::vector<std::string> texts(std::string_view key, bool required,
                                 std::vector<std::string> fallback = {}) const {
    const Json* value = find(key);
    if (!value) {
      if (required) wrong(key, std::string(texts::kMissing));
      return fallback;
    }
    if (!value->is_array() || value->empty()) wrong(key, std::string(texts::kMustBeTextList));
    if (value->size() > kMaxStepTexts) wrong(key, fmt::format(fmt::runtime(texts::kTooManyTexts), kMaxStepTexts));
    std::vector<std::string> list;
    for (const auto& item : *value) {
      if (!item.is_string()) wrong(key, std::string(texts::kMustBeTextList));
      list.push_back(bounded(key, item.get<std::string>(), kMaxStepTextCharacters));
    }
    return list;
  }

  std::string bounded(std::string_view key, std::string text, std::size_t max_characters) const {
    std::size_t characters = 0;
    // Counts UTF-8 code points by skipping continuation bytes (binary 10xxxxxx): "借" is the bytes
    // E5 80 9F and counts as 1, so the limits are the same for Chinese and Latin text.
    for (const char byte : text) characters += (static_cast<unsigned char>(byte) & 0xC0) != 0x80 ? 1 : 0;
    if (characters > max_characters) wrong(key, fmt::format(fmt::runtime(texts::kTextTooLong), max_characters));
    return text;
  }

  // Reads exactly `count` target fields, in the order written. `filled` carries over from step to
  // step, so a repeat is refused both within one "into" and against an earlier step.
  std::vector<std::string> into(std::size_t count, const FieldFilter& is_field,
                                std::set<std::string>& filled) const {
    const Json* value = find("into");
    if (!value) wrong("into", std::string(texts::kMissing));
    const auto problem = fmt::format(fmt::runtime(texts::kMustBeFields), count);
    if (!value->is_array() || value->size() != count) wrong("into", problem);
    std::vector<std::string> fields;
    for (const auto& item : *value) {
      if (!item.is_string()) wrong("into", problem);
      const auto field = item.get<std::string>();
      if (!is_field(field)) wrong("into", fmt::format(fmt::runtime(texts::kNotAField), field));
      if (!filled.insert(field).second) wrong("into", fmt::format(fmt::runtime(texts::kFieldTwice), field));
      fields.push_back(field);
    }
    return fields;
  }

  void refuse_unknown_members(const std::vector<std::string_view>& known) const {
    for (const auto& [key, value] : object_.items()) {
      if (key != "op" && std::find(known.begin(), known.end(), key) == known.end()) {
        wrong(key, std::string(texts::kUnknownMember));
      }
    }
  }

 private:
  const Json& object_;
  std::string member_;
};

RowFilter read_filter(const StepReader& reader, bool keep, Step& step) {
  RowFilter filter;
  filter.keep = keep;
  filter.column = reader.column("column", step);
  const int given = (reader.find("equals") ? 1 : 0) + (reader.find("empty") ? 1 : 0) +
                    (reader.find("pattern") ? 1 : 0);
  // None and several are both errors, and both are reported under "equals" because no single
  // member is at fault.
  if (given != 1) throw StepError(reader.name("equals"), std::string(texts::kOneMatch));
  if (reader.find("equals")) {
    filter.match = RowFilter::Match::Equals;
    filter.equals = reader.texts("equals", true);
  } else if (const Json* empty = reader.find("empty")) {
    // false is a condition of its own, not the absence of one: "empty": false matches the cells
    // that are not empty.
    if (!empty->is_boolean()) reader.wrong("empty", std::string(texts::kMustBeBoolean));
    filter.match = empty->get<bool>() ? RowFilter::Match::Empty : RowFilter::Match::NonEmpty;
  } else {
    const Json& pattern = reader.require("pattern");
    if (!pattern.is_string()) reader.wrong("pattern", std::string(texts::kMustBeText));
    RE2::Options options;
    // RE2 logs a bad pattern by default; here its message goes into the StepError instead.
    options.set_log_errors(false);
    // The length is checked before compiling. RE2 objects cannot be copied, so a shared pointer
    // lets copies of a Step use one compiled pattern.
    auto compiled = std::make_shared<const RE2>(
        reader.bounded("pattern", pattern.get<std::string>(), kMaxStepPatternCharacters), options);
    if (!compiled->ok()) {
      reader.wrong("pattern", fmt::format(fmt::runtime(texts::kBadPattern), compiled->error()));
    }
    filter.match = RowFilter::Match::Pattern;
    filter.pattern = std::move(compiled);
  }
  return filter;
}

// Builds one step from its JSON object. The op is settled first because it decides which members
// are allowed and how they are read; column members are read before "into", so a wrong column is
// reported first.
Step read_step(const Json& object, std::string member, const FieldFilter& is_field,
               std::set<std::string>& filled) {
  Step step;
  step.member = member;
  if (!object.is_object()) throw StepError(member, std::string(texts::kMustBeObject));
  const StepReader reader(object, member);
  const Json& op_value = reader.require("op");
  // An op that is not a string becomes an empty text, which matches no entry, so it gets the
  // unknown-op message rather than a type error from the JSON library.
  const std::string op = op_value.is_string() ? op_value.get<std::string>() : std::string();
  const auto known = std::find_if(kOps.begin(), kOps.end(), [&](const auto& entry) { return entry.op == op; });
  if (known == kOps.end()) reader.wrong("op", std::string(texts::kUnknownOp));
  // Done before any value is read, so a misspelt "colum" is reported as an unknown member, not as
  // a missing "column".
  reader.refuse_unknown_members(known->members);

  if (op == "fillDown") {
    const Json& columns = reader.require("columns");
    if (!columns.is_array() || columns.empty()) reader.wrong("columns", std::string(texts::kMustBeColumnList));
    FillDown fill;
    for (std::size_t index = 0; index < columns.size(); ++index) {
      // Each entry gets its own path, such as steps[0].columns[1], so an error points at the one
      // wrong number in the list.
      const auto name = fmt::format("{}.columns[{}]", member, index);
      if (!is_column_number(columns[index])) throw StepError(name, std::string(texts::kMustBeColumn));
      fill.columns.push_back(columns[index].get<std::size_t>());
      step.columns.emplace_back(name, fill.columns.back());
    }
    step.operation = std::move(fill);
  } else if (op == "splitByDirection") {
    SplitByDirection split;
    split.amount = reader.column("amount", step);
    split.direction = reader.column("direction", step);
    // Without word lists of its own, the step takes 借 as debit and 贷 as credit.
    split.debit_words = reader.texts("debit", false, {"借"});
    split.credit_words = reader.texts("credit", false, {"贷"});
    step.into = reader.into(2, is_field, filled);
    step.operation = std::move(split);
  } else if (op == "splitCodeName") {
    step.operation = SplitCodeName{reader.column("column", step)};
    step.into = reader.into(2, is_field, filled);
  } else if (op == "splitVoucher") {
    step.operation = SplitVoucher{reader.column("column", step)};
    step.into = reader.into(2, is_field, filled);
  } else if (op == "keepRows" || op == "dropRows") {
    step.operation = read_filter(reader, op == "keepRows", step);
  } else if (op == "constant") {
    const Json& value = reader.require("value");
    if (!value.is_string()) reader.wrong("value", std::string(texts::kMustBeText));
    step.operation = Constant{reader.bounded("value", value.get<std::string>(), kMaxStepTextCharacters)};
    step.into = reader.into(1, is_field, filled);
  } else {
    step.operation = Period{reader.column("column", step)};
    step.into = reader.into(2, is_field, filled);
  }
  return step;
}

}  // namespace

// The base class is initialised first, so the message is formatted from both strings before they
// are moved into the members.
StepError::StepError(std::string member, std::string problem)
    : common::DisplayError(fmt::format(fmt::runtime(texts::kStepProblem), member, problem)),
      member_(std::move(member)),
      problem_(std::move(problem)) {}

std::vector<Step> read_steps(const Json& steps, std::string_view where, const FieldFilter& is_field) {
  if (!steps.is_array()) throw StepError(std::string(where), std::string(texts::kMustBeList));
  if (steps.size() > kMaxSteps) {
    throw StepError(std::string(where), fmt::format(fmt::runtime(texts::kTooManySteps), kMaxSteps));
  }
  std::vector<Step> list;
  // Lives for the whole list: if steps[0] fills a field, steps[3] naming it again is refused.
  std::set<std::string> filled;
  for (std::size_t index = 0; index < steps.size(); ++index) {
    list.push_back(read_step(steps[index], fmt::format("{}[{}]", where, index), is_field, filled));
  }
  return list;
}

// Columns count from 0, so with a column_count of 5, column 4 passes and column 5 throws. Run this
// before applying the steps to a sheet, as read_steps does not know the width.
void check_columns(const std::vector<Step>& steps, std::size_t column_count) {
  for (const auto& step : steps) {
    for (const auto& [member, column] : step.columns) {
      if (column >= column_count) {
        throw StepError(member, fmt::format(fmt::runtime(texts::kColumnOutOfRange), column, column_count));
      }
    }
  }
}

}  // namespace tabrivo::steps
