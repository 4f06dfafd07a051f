/*
 * Turns the records a mapping page sends into one JSON template object. RecordReader wraps a
 * single JSON object and hands out members by key, throwing a DisplayError that names the record
 * and key at the first one that does not read. read_columns and read_directions set up one reader
 * per list element; build_mapping_template sets up another for the parameter record and then
 * assembles the result. Nothing is kept between calls and the inputs are not changed.
 */
#include "templates/mapping_template.h"

#include <fmt/format.h>

#include <cstdint>
#include <utility>
#include <string>
#include <string_view>

#include "common/display_error.h"
#include "mapping/account_directions.h"
#include "templates/template_texts.h"

namespace tabrivo::templates {
namespace {

// The range an integer member must lie in. 3000000000 passes as Natural and as Int64 but not as
// Int32; -1 fails only as Natural.
enum class IntegerKind {
  Natural,  // 0 or more, any size
  Int64,
  Int32,
};

// The std helpers compare by value across signedness, so an unsigned 18446744073709551615 is out
// of range for Int64 instead of wrapping to -1.
template <typename Number>
bool fits_kind(Number number, IntegerKind kind) {
  switch (kind) {
    case IntegerKind::Natural: return std::cmp_greater_equal(number, 0);
    case IntegerKind::Int64: return std::in_range<std::int64_t>(number);
    case IntegerKind::Int32: return std::in_range<std::int32_t>(number);
  }
  return false;
}

// Reads the request records just far enough to build a template, by the
// records' own rules: every listed key required unless it may be null or
// missing, integers written without fraction or exponent, other keys ignored.
class RecordReader {
 public:
  RecordReader(const Json& record, std::string where) : record_(record), where_(std::move(where)) {
    if (!record_.is_object()) fail("is not an object");
  }

  // The reference points into the record and lives only as long as it does. An empty text passes;
  // null is refused because it is not a string.
  const Json& text(std::string_view key) const {
    const Json& value = required(key);
    if (!value.is_string()) fail(fmt::format("{} is not a text", key));
    return value;
  }

  // An integer of the given kind; null when the key is missing or null and
  // `nullable` allows it.
  Json integer(std::string_view key, IntegerKind kind, bool nullable = false) const {
    const auto found = record_.find(key);
    if (found == record_.end() || found->is_null()) {
      if (nullable) return nullptr;
      fail(fmt::format("{} is missing", key));
    }
    if (!found->is_number_integer()) fail(fmt::format("{} is not an integer", key));
    // The JSON parser stores non-negative integers unsigned and negative ones signed, so each is
    // read in its own type. Reading 2^63 or more as signed would make it negative before the range
    // is checked.
    const bool fits = found->is_number_unsigned() ? fits_kind(found->get<std::uint64_t>(), kind)
                                                  : fits_kind(found->get<std::int64_t>(), kind);
    if (!fits) fail(fmt::format("{} is out of range", key));
    return *found;
  }

 private:
  const Json& required(std::string_view key) const {
    const auto found = record_.find(key);
    if (found == record_.end()) fail(fmt::format("{} is missing", key));
    return *found;
  }

  [[noreturn]] void fail(std::string_view problem) const {
    throw common::DisplayError(std::string(texts::kRecordsUnreadable),
                               fmt::format("save_config: {} {}", where_, problem));
  }

  // Held by reference, so the record must outlive the reader.
  const Json& record_;
  std::string where_;
};

[[noreturn]] void fail_not_list(std::string_view name) {
  throw common::DisplayError(std::string(texts::kRecordsUnreadable),
                             fmt::format("save_config: {} is not a list", name));
}

Json read_columns(const Json& columns) {
  if (!columns.is_array()) fail_not_list("columns");
  Json names = Json::array();
  for (std::size_t index = 0; index < columns.size(); ++index) {
    const RecordReader column(columns[index], fmt::format("columns[{}]", index));
    // These three are read only for their checks. A width of 120.5 fails the whole build although
    // the template keeps just title and label.
    column.text("background");
    column.integer("dataKey", IntegerKind::Natural);
    column.integer("width", IntegerKind::Int32);
    names.push_back(Json{{"title", column.text("title")}, {"label", column.text("label")}});
  }
  return names;
}

Json read_directions(const Json& borrowing) {
  if (!borrowing.is_array()) fail_not_list("borrowing");
  Json directions = Json::array();
  for (std::size_t index = 0; index < borrowing.size(); ++index) {
    const RecordReader row(borrowing[index], fmt::format("borrowing[{}]", index));
    directions.push_back(row.text("borrowing"));
  }
  return directions;
}

}  // namespace

Json build_mapping_template(const Json& columns, const Json& clearing, const Json& borrowing,
                            bool checkbox, const Json& steps, const Json& directions) {
  // Records are read in the order columns, clearing, borrowing, so when several are bad the error
  // names the first in that order.
  Json columns_name = read_columns(columns);
  const RecordReader parameters(clearing, "clearing");
  Json year = parameters.integer("year", IntegerKind::Natural, true);
  const Json& account_num = parameters.text("account_num");
  const Json& account_name = parameters.text("account_name");
  // A missing or null number becomes a null member, so the key is still present in the template.
  // before_num may be negative, after_num may not.
  Json before_num = parameters.integer("before_num", IntegerKind::Int64, true);
  Json after_num = parameters.integer("after_num", IntegerKind::Natural, true);
  const Json& column_name = parameters.text("column_name");
  const Json& keywords = parameters.text("keywords");
  Json borrow_direction = read_directions(borrowing);

  Json result = Json::object();
  result["columns_name"] = std::move(columns_name);
  result["year"] = std::move(year);
  result["account_num"] = account_num;
  result["account_name"] = account_name;
  result["before_num"] = std::move(before_num);
  result["after_num"] = std::move(after_num);
  result["column_name"] = column_name;
  result["keywords"] = keywords;
  result["borrow_direction"] = std::move(borrow_direction);
  result["checkbox"] = checkbox;
  mapping::copy_direction_members(directions, result);
  // Null (the default), an empty list and a value that is not a list all leave the member out.
  if (steps.is_array() && !steps.empty()) result["steps"] = steps;
  return result;
}

}  // namespace tabrivo::templates
