/*
 * Checks how one cell is taken apart into a code and a name, a voucher word and a number, or a
 * year and a month. Each test walks a table of cells with their expected parts and calls one
 * function per entry, with no state shared between entries, so a further way of writing a cell
 * needs only a new entry.
 */
#include "steps/cell_splits.h"

#include <gtest/gtest.h>

namespace tabrivo::steps {
namespace {

// When no code is recognised, the whole text becomes the name. Dots and hyphens inside a code
// stay, as in 1122-01-03, while the separator after it is dropped: "1002.01-现金" gives 1002.01 and
// 现金. Outer spaces go too, including the wide U+3000.
TEST(CellSplits, CodeAndNameAtTheCodesEnd) {
  const struct {
    const char* cell;
    const char* code;
    const char* name;
  } cases[] = {
      {"1002 银行存款", "1002", "银行存款"},
      {"100201银行存款-工商银行", "100201", "银行存款-工商银行"},
      {"1002.01-现金", "1002.01", "现金"},
      {"1122-01-03 应收账款", "1122-01-03", "应收账款"},
      {"\u30001001\u3000库存现金 ", "1001", "库存现金"},
      {"1001", "1001", ""},
      {"合计", "", "合计"},
      // Item codes: bracketed, or letters and digits before a space or a
      // separator; letters alone or glued to the name stay the name.
      {"[C001]无锡恒通电子", "C001", "无锡恒通电子"},
      {"【001】 北京华联", "001", "北京华联"},
      {"（S-02）昆山金盛", "S-02", "昆山金盛"},
      {"C001 无锡恒通电子", "C001", "无锡恒通电子"},
      {"XM01-一号楼", "XM01", "一号楼"},
      {"A座办公楼", "", "A座办公楼"},
      {"ABC 公司", "", "ABC 公司"},
      {"[注]其他", "", "[注]其他"},
      // The item's kind before it goes when a code follows; without a code
      // the text stays whole.
      {"客户：[C001]北京华联", "C001", "北京华联"},
      {"部门: D01 行政部", "D01", "行政部"},
      {"应收账款：北京华联", "", "应收账款：北京华联"},
      {"", "", ""},
  };
  for (const auto& c : cases) {
    const auto parts = split_code_name(c.cell);
    EXPECT_EQ(parts.first, c.code) << c.cell;
    EXPECT_EQ(parts.second, c.name) << c.cell;
  }
}

// The number stays text, so 0063 keeps its zeros. Digits before a separator are the word, as in
// 04-0003, but digits alone are the number. The full-width hyphen separates like the plain one.
TEST(CellSplits, VoucherWordAndNumberAsWritten) {
  const struct {
    const char* cell;
    const char* word;
    const char* number;
  } cases[] = {
      {"记 - 1", "记", "1"},
      {"转-0063", "转", "0063"},
      {"记-12", "记", "12"},
      {"收款凭证 7", "收款凭证", "7"},
      {"15", "", "15"},
      {"记", "记", ""},
      // A numeric category code, a separator, the number.
      {"04-0003", "04", "0003"},
      {"01 - 12", "01", "12"},
      {"04－0003", "04", "0003"},
      // A number alone, however written, stays the number.
      {"0003", "", "0003"},
      {"2023001", "", "2023001"},
  };
  for (const auto& c : cases) {
    const auto parts = split_voucher(c.cell);
    EXPECT_EQ(parts.first, c.word) << c.cell;
    EXPECT_EQ(parts.second, c.number) << c.cell;
  }
}

TEST(CellSplits, PeriodsAsSystemsWriteThem) {
  const struct {
    const char* name;
    // The kind matters: the text "2019.1" is January, while the number 2019.1 could also be
    // October.
    Cell cell;
    // The row's date, which settles the month of an ambiguous number; it is read with hyphens,
    // with slashes or as eight digits.
    const char* date;
    // Used when the cell holds a month without a year: "1期" with 2020 gives January 2020, and
    // without it the problem is NoYear.
    std::optional<std::int64_t> fallback_year;
    std::int64_t year;  // 0: not read
    int month;
    // Compared only when no period is expected; the {} in the other entries is just a filler.
    PeriodProblem problem;
  } cases[] = {
      {"dotted text", std::string("2019.1"), "", std::nullopt, 2019, 1, {}},
      {"dotted text October", std::string("2019.10"), "", std::nullopt, 2019, 10, {}},
      {"year and period", std::string("2019年1期"), "", std::nullopt, 2019, 1, {}},
      {"year and month", std::string("2019年12月"), "", std::nullopt, 2019, 12, {}},
      {"year and 第 period", std::string("2022年第3期"), "", std::nullopt, 2022, 3, {}},
      {"year and 第 period, spaced", std::string("2022 年 第 11 期"), "", std::nullopt, 2022, 11, {}},
      {"第 period only takes the year setting", std::string("第3期"), "", 2020, 2020, 3, {}},
      {"hyphen", std::string("2019-01"), "", std::nullopt, 2019, 1, {}},
      {"packed", std::string("201907"), "", std::nullopt, 2019, 7, {}},
      {"period only takes the year setting", std::string("1期"), "", 2020, 2020, 1, {}},
      {"period only without a year", std::string("1期"), "", std::nullopt, 0, 0, PeriodProblem::NoYear},
      {"number 2019.12", 2019.12, "", std::nullopt, 2019, 12, {}},
      {"number 2019.5", 2019.5, "", std::nullopt, 2019, 5, {}},
      {"number 2019.1 with an October date", 2019.1, "2019-10-08", std::nullopt, 2019, 10, {}},
      {"number 2019.1 with a January date", 2019.1, "2019/1/31", std::nullopt, 2019, 1, {}},
      {"number 2019.1 with a packed date", 2019.1, "20191008", std::nullopt, 2019, 10, {}},
      {"number 2019.1 without a date", 2019.1, "", std::nullopt, 0, 0, PeriodProblem::Ambiguous},
      {"whole number month", std::int64_t{3}, "", 2019, 2019, 3, {}},
      {"month 13", std::string("2019.13"), "", std::nullopt, 0, 0, PeriodProblem::Unreadable},
      {"words", std::string("本期合计"), "", 2019, 0, 0, PeriodProblem::Unreadable},
      {"empty", std::monostate{}, "", 2019, 0, 0, PeriodProblem::Unreadable},
  };
  for (const auto& c : cases) {
    const auto reading = read_period(c.cell, c.date, c.fallback_year);
    // The entry ends here, since there is no value whose year and month could be compared.
    if (c.year == 0) {
      EXPECT_FALSE(reading.value.has_value()) << c.name;
      EXPECT_EQ(reading.problem, c.problem) << c.name;
      continue;
    }
    // Stops the test before an empty optional is dereferenced below.
    ASSERT_TRUE(reading.value.has_value()) << c.name;
    EXPECT_EQ(reading.value->year, c.year) << c.name;
    EXPECT_EQ(reading.value->month, c.month) << c.name;
  }
}

}  // namespace
}  // namespace tabrivo::steps
