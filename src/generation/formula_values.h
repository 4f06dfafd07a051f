// The few spreadsheet operations the import workbook's formulas use, applied
// to cell values the way Excel and LibreOffice apply them, so that a writer
// can store each formula's result beside the formula: readers that take cell
// values without recalculating (most importers) then see what a spreadsheet
// program shows.
//
// Values are ooxml::FormulaResult: Kind::None stands for an empty cell.
// Comparisons give 1 or 0. Arithmetic reads an empty cell as 0 and any text
// as #VALUE!: the amount cells hold numbers or the error marking "数据错误",
// never a number written as text, so the conversions spreadsheet programs
// disagree on never arise.
#pragma once

#include <string>
#include <string_view>

#include "generation/ooxml/worksheet.h"

namespace tabrivo::generation::formula {

using Value = ooxml::FormulaResult;

inline constexpr std::string_view kNotAvailable = "#N/A";
inline constexpr std::string_view kWrongType = "#VALUE!";

inline Value number(double value) { return Value::of_number(value); }
inline Value text(std::string_view value) { return Value::of_text(value); }
inline bool is_error(const Value& value) { return value.kind == Value::Kind::Error; }

// Texts as spreadsheet comparisons see them: every letter in lower case.
std::string folded(std::string_view text);

// a = b, a > b and a < b. Texts compare ignoring case; a text is greater
// than any number; an empty cell equals "" and 0.
Value equal(const Value& a, const Value& b);
Value greater(const Value& a, const Value& b);
Value less(const Value& a, const Value& b);

Value add(const Value& a, const Value& b);
Value subtract(const Value& a, const Value& b);
Value negate(const Value& a);
Value absolute(const Value& a);

// IF(condition, when_true, when_false), both branches already evaluated.
Value choose(const Value& condition, const Value& when_true, const Value& when_false);

// What a formula cell shows for a value: an empty cell reference gives 0.
Value stored(const Value& value);

}  // namespace tabrivo::generation::formula
