// What the lookup formulas of the import workbook read: the columns B (code),
// C (name) and F (direction) of the filled 科目余额表-1. It answers each
// formula the way a spreadsheet computes INDEX(C:C, MATCH(code, B:B, 0)), so
// that writers can store the result, and it hands the same cells on as the
// cache of the external link that files 2, 3, … keep to file 1.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "generation/formula_values.h"
#include "generation/ooxml/external_link.h"
#include "generation/ooxml/worksheet.h"

namespace tabrivo::generation {

enum class LookupColumn { Name, Direction };  // C or F of 科目余额表-1

class BalanceLookup {
 public:
  BalanceLookup() = default;
  // Reads every cell of B, C and F, header rows included: MATCH over B:B sees
  // them as well.
  explicit BalanceLookup(const ooxml::Worksheet& balance_sheet);

  // IF(key="","",INDEX(<column>,MATCH(key,B:B,0))): "" for an empty key, the
  // cell of the first row whose code equals the key (texts ignoring case, the
  // wildcards * ? and ~ honoured, as MATCH does), #N/A when there is none.
  formula::Value lookup(const formula::Value& key, LookupColumn column) const;

  // The cells read, as the cached sheet of an external link to `file_name`.
  std::shared_ptr<const ooxml::ExternalBook> external_book(std::string file_name) const;

 private:
  struct Row {
    std::int32_t name = -1;  // index into cells_, -1 for an empty cell
    std::int32_t direction = -1;
  };
  formula::Value value_of(std::int32_t cell) const;
  formula::Value result_of(const Row& row, LookupColumn column) const;

  std::vector<ooxml::ExternalCell> cells_;  // B, C and F by row
  std::vector<std::pair<std::int32_t, Row>> codes_;  // code cell and its row, in sheet order
  std::unordered_map<std::string, Row> by_text_;     // folded code text -> first row
  std::unordered_map<double, Row> by_number_;
};

// MATCH's wildcard test: * any run, ? one character, ~ takes the next literally.
// Both texts already folded.
bool wildcard_match(std::string_view pattern, std::string_view text);

}  // namespace tabrivo::generation
