/*
 * Turns parsed JSON into plain records, checking that a key is present and of the right type
 * before taking its value. find and require look keys up, the typed readers build on them, and a
 * RecordPlace carries the message texts and the position. The first key that fails ends the whole
 * read with an exception. Texts are copied into the records, which therefore do not depend on the
 * parsed document afterwards.
 */
#include "cleaning/request_records.h"

#include <fmt/format.h>

#include <limits>

#include "cleaning/cleaning_texts.h"
#include "common/display_error.h"

namespace tabrivo::cleaning {
namespace {

using simdjson::dom::element;
using simdjson::dom::element_type;
using common::DisplayError;

// Where a member is read: formats the record's own "missing" and "wrong
// type" texts with its position.
struct RecordPlace {
  // The arguments of both texts depend on position: with one, it comes first and the key second;
  // without one, the key comes first. A text must therefore suit the kind of record it is used
  // for.
  std::string_view missing_text;
  std::string_view wrong_type_text;
  std::optional<std::size_t> position;  // 1-based for the user; none for clearing

  [[noreturn]] void missing(std::string_view key) const {
    if (position) throw DisplayError(fmt::format(fmt::runtime(missing_text), *position, key));
    throw DisplayError(fmt::format(fmt::runtime(missing_text), key));
  }
  [[noreturn]] void wrong_type(std::string_view key, std::string_view type) const {
    if (position) {
      throw DisplayError(fmt::format(fmt::runtime(wrong_type_text), *position, key, type));
    }
    throw DisplayError(fmt::format(fmt::runtime(wrong_type_text), key, type));
  }
};

// A key that holds JSON null counts as found, so callers that accept null test for it themselves.
std::optional<element> find(simdjson::dom::object object, std::string_view key) {
  element found;
  if (object.at_key(key).get(found)) return std::nullopt;
  return found;
}

element require(simdjson::dom::object object, std::string_view key, const RecordPlace& place) {
  const auto found = find(object, key);
  // missing always throws, so the dereference below is reached only with a value.
  if (!found) place.missing(key);
  return *found;
}

std::string read_text(simdjson::dom::object object, std::string_view key,
                      const RecordPlace& place) {
  const element value = require(object, key, place);
  // This test has to come first, because value_unsafe takes the result without checking for an
  // error.
  if (value.type() != element_type::STRING) place.wrong_type(key, texts::kTypeText);
  return std::string(value.get_string().value_unsafe());
}

// simdjson types a number written without fraction or exponent as INT64 (or
// UINT64 above the signed range); anything else is DOUBLE.
std::optional<std::uint64_t> as_non_negative(element value) {
  // For example, 12 arrives as INT64 and passes, while -1 and 12.0 both end at nullopt.
  if (value.type() == element_type::UINT64) return value.get_uint64().value_unsafe();
  if (value.type() == element_type::INT64) {
    const std::int64_t number = value.get_int64().value_unsafe();
    if (number >= 0) return static_cast<std::uint64_t>(number);
  }
  return std::nullopt;
}

// A missing key and a null both give nullopt. Anything else that is not a non-negative integer
// throws, so nullopt never hides a bad value.
std::optional<std::uint64_t> read_optional_non_negative(simdjson::dom::object object,
                                                        std::string_view key,
                                                        const RecordPlace& place) {
  const auto value = find(object, key);
  if (!value || value->type() == element_type::NULL_VALUE) return std::nullopt;
  const auto number = as_non_negative(*value);
  if (!number) place.wrong_type(key, texts::kTypeNonNegativeIntegerOrNull);
  return number;
}

// The position goes into the message unchanged, so callers pass it counted from 1.
simdjson::dom::object as_object(element value, std::string_view not_object_text,
                                std::size_t position) {
  if (value.type() != element_type::OBJECT) {
    throw DisplayError(fmt::format(fmt::runtime(not_object_text), position));
  }
  return value.get_object().value_unsafe();
}

}  // namespace

// position counts from 0 and is raised by one for messages: the third record comes in as 2 and is
// reported as 3.
ColumnsObject read_columns_object(element value, std::size_t position) {
  const RecordPlace place{texts::kColumnsKeyMissing, texts::kColumnsKeyWrongType, position + 1};
  const auto object = as_object(value, texts::kColumnsItemNotObject, position + 1);

  ColumnsObject record;
  record.background = read_text(object, "background", place);

  // Only type and sign are checked here; plan_columns compares the position with the grid for 其他
  // records.
  const auto data_key = as_non_negative(require(object, "dataKey", place));
  if (!data_key) place.wrong_type("dataKey", texts::kTypeNonNegativeInteger);
  record.data_key = *data_key;

  record.title = read_text(object, "title", place);
  record.label = read_text(object, "label", place);

  const element width = require(object, "width", place);
  // The type test short-circuits the two range reads, and the range keeps the cast below lossless:
  // -1 is accepted, 2147483648 is refused.
  if (width.type() != element_type::INT64 ||
      width.get_int64().value_unsafe() < std::numeric_limits<std::int32_t>::min() ||
      width.get_int64().value_unsafe() > std::numeric_limits<std::int32_t>::max()) {
    place.wrong_type("width", texts::kTypeInteger32);
  }
  record.width = static_cast<std::int32_t>(width.get_int64().value_unsafe());
  return record;
}

std::vector<ColumnsObject> read_columns_objects(simdjson::dom::array values) {
  std::vector<ColumnsObject> records;
  std::size_t position = 0;
  for (const element value : values) records.push_back(read_columns_object(value, position++));
  return records;
}

ClearingBalance read_clearing_balance(simdjson::dom::object object) {
  const RecordPlace place{texts::kClearingKeyMissing, texts::kClearingKeyWrongType, std::nullopt};
  ClearingBalance clearing;
  clearing.year = read_optional_non_negative(object, "year", place);
  clearing.account_num = read_text(object, "account_num", place);
  clearing.account_name = read_text(object, "account_name", place);

  // Unlike after_num, this count may be negative, which kept_row_range treats as zero. It is read
  // as signed, so an integer above the signed 64-bit range, typed UINT64, is refused.
  if (const auto before = find(object, "before_num");
      before && before->type() != element_type::NULL_VALUE) {
    if (before->type() != element_type::INT64) {
      place.wrong_type("before_num", texts::kTypeInteger64OrNull);
    }
    clearing.before_num = before->get_int64().value_unsafe();
  }
  clearing.after_num = read_optional_non_negative(object, "after_num", place);
  clearing.column_name = read_text(object, "column_name", place);
  clearing.keywords = read_text(object, "keywords", place);
  return clearing;
}

std::vector<Borrowing> read_borrowing_list(simdjson::dom::array values) {
  std::vector<Borrowing> rows;
  std::size_t position = 0;
  for (const element value : values) {
    // Raised before use, so messages count from 1 without the extra step read_columns_object
    // needs. An empty array gives an empty list.
    ++position;
    const RecordPlace place{texts::kBorrowingKeyMissing, texts::kBorrowingKeyWrongType, position};
    const auto object = as_object(value, texts::kBorrowingItemNotObject, position);
    rows.push_back(Borrowing{read_text(object, "borrowing", place)});
  }
  return rows;
}

}  // namespace tabrivo::cleaning
