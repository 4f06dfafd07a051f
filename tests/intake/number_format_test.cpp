/*
 * Checks how a number format decides whether a cell's number is shown as a number, a date or a
 * duration. Built-in formats are looked up by id and custom ones are judged from their code.
 */
#include "intake/number_format.h"

#include <gtest/gtest.h>

namespace tabrivo::intake {
namespace {

TEST(NumberFormat, ClassifiesBuiltInIds) {
  struct Case {
    std::uint32_t id;
    CellKind expected;
  };
  // Id 164 has no built-in meaning and falls back to Number.
  const Case cases[] = {{0, CellKind::Number},  {2, CellKind::Number},  {14, CellKind::Date},
                        {22, CellKind::Date},   {31, CellKind::Date},   {46, CellKind::Duration},
                        {49, CellKind::Number}, {57, CellKind::Date},   {164, CellKind::Number}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    EXPECT_EQ(classify_builtin_format(c.id), c.expected);
  }
}

TEST(NumberFormat, ClassifiesCustomCodes) {
  struct Case {
    std::string_view code;
    CellKind expected;
  };
  // Letters that are quoted or escaped are plain text, so 0.00"d" stays a number. Brackets round h
  // or m mean elapsed time, but a colour such as [Red] changes nothing.
  const Case cases[] = {
      {"General", CellKind::Number},
      {"#,##0.00_);[Red]\\(#,##0.00\\)", CellKind::Number},
      {"0.00E+00", CellKind::Number},
      {"0.00\"d\"", CellKind::Number},
      {"\\d0", CellKind::Number},
      {"[$-F800]dddd\\,\\ mmmm\\ dd\\,\\ yyyy", CellKind::Date},
      {"yyyy\"年\"m\"月\"d\"日\"", CellKind::Date},
      {"yyyy/m/d h:mm", CellKind::Date},
      {"[$-409]h:mm AM/PM", CellKind::Date},
      {"[h]:mm:ss", CellKind::Duration},
      {"[mm]:ss", CellKind::Duration},
      {"[Red]0.00", CellKind::Number},
      {"\"unterminated", CellKind::Number},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    EXPECT_EQ(classify_format_code(c.code), c.expected);
  }
}

}  // namespace
}  // namespace tabrivo::intake
