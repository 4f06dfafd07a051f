// The request records every mapping page sends with its cleaning command:
// one ColumnsObject per grid column, the ClearingBalance parameters, and the
// Borrowing rows of the balance page's direction table (save_config only).
//
// Readers take the parsed JSON in place and throw DisplayError naming the
// record, the position and the key when a record does not read.
#pragma once

#include <simdjson.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tabrivo::cleaning {

inline constexpr std::string_view kLabelOther = "其他";  // mapped to 不适用: dropped

struct ColumnsObject {
  std::string background;  // display colour; not used
  std::uint64_t data_key = 0;  // grid position of the column
  std::string title;       // target field, or 不适用
  std::string label;       // 必选, 有则选, 其他 or empty
  std::int32_t width = 0;  // display width; not used
};

struct ClearingBalance {
  std::optional<std::uint64_t> year;
  std::string account_num;
  std::string account_name;
  std::optional<std::int64_t> before_num;
  std::optional<std::uint64_t> after_num;
  std::string column_name;
  std::string keywords;
};

struct Borrowing {
  std::string borrowing;  // 借 or 贷; first_num is implied by the position
};

// All five keys required; dataKey and width must be JSON integers (no
// fraction, no exponent); further keys are ignored.
ColumnsObject read_columns_object(simdjson::dom::element value, std::size_t position);
std::vector<ColumnsObject> read_columns_objects(simdjson::dom::array values);

// account_num, account_name, column_name and keywords required; year,
// before_num and after_num may be missing or null.
ClearingBalance read_clearing_balance(simdjson::dom::object value);

// Keeps the page's row order: element n belongs to first digit n + 1.
std::vector<Borrowing> read_borrowing_list(simdjson::dom::array values);

}  // namespace tabrivo::cleaning
