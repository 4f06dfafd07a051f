// The period a balance export names in its title rows or in a 期间 column,
// and the texts that look like dates but are no period.
#include <gtest/gtest.h>

#include "cleaning/mapped_table.h"
#include "cleaning/request_records.h"
#include "cleaning/sheet_period.h"
#include "cleaning_fixtures.h"

namespace tabrivo::cleaning {
namespace {

struct PeriodCase {
  std::string text;
  bool under_heading;
  // first year, first month, last year, last month; all 0: no period
  std::array<std::uint32_t, 4> expected;
};

TEST(SheetPeriod, ReadsThePeriodOfTitleTextsAndNothingElse) {
  const PeriodCase kCases[] = {
      // Periods as exports title them.
      {"期间：2023年1期至2023年12期", false, {2023, 1, 2023, 12}},
      {"2023年度", false, {2023, 0, 2023, 0}},
      {"2023年01月-2023年12月", false, {2023, 1, 2023, 12}},
      {"会计期间: 2023.01-2023.12", false, {2023, 1, 2023, 12}},
      {"会计期间：２０２３．０１－２０２３．１２", false, {2023, 1, 2023, 12}},
      {"2023年1-12月", false, {2023, 1, 2023, 12}},
      {"期间：2023年1月至12月", false, {2023, 1, 2023, 12}},
      {"2023-01-01至2023-12-31", false, {2023, 1, 2023, 12}},
      {"2023/01 ~ 2023/06", false, {2023, 1, 2023, 6}},
      {"科目余额表（2023年第12期）", false, {2023, 12, 2023, 12}},
      {"2023年12月", false, {2023, 12, 2023, 12}},
      {"2021.12--2021.12", false, {2021, 12, 2021, 12}},
      {"2021年6月", false, {2021, 6, 2021, 6}},
      {"年度：2023", false, {2023, 0, 2023, 0}},
      {"编制单位：上海某某有限公司    会计期间：2022年7期至2023年6期    单位：元", false, {2022, 7, 2023, 6}},
      {"打印日期：2024-01-05  期间：2023年度", false, {2023, 0, 2023, 0}},
      // Under a 期间 heading a bare value is the period.
      {"2023", true, {2023, 0, 2023, 0}},
      {"2023.12", true, {2023, 12, 2023, 12}},
      // No period: printed dates, single days, names and amounts with digits.
      {"打印日期：2024-01-05", false, {}},
      {"制表时间：2024年1月5日", false, {}},
      {"2024-01-05", false, {}},
      {"2023年12月31日", false, {}},
      {"单位：元", false, {}},
      {"北京2023科技有限公司", false, {}},
      {"深圳市2025号大厦", false, {}},
      {"2023.12", false, {}},
      {"12023.50", true, {}},
      {"联系电话：0755-2023-1234", false, {}},
      {"科目编号 100201", false, {}},
      {"第1页 共3页", false, {}},
      {"2023年12期至2023年1期", false, {}},
      {"", false, {}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.text);
    const auto period = period_in_text(c.text, c.under_heading);
    if (c.expected[0] == 0) {
      EXPECT_FALSE(period.has_value()) << period->first_year;
      continue;
    }
    ASSERT_TRUE(period.has_value());
    EXPECT_EQ((std::array<std::uint32_t, 4>{period->first_year, period->first_month, period->last_year,
                                            period->last_month}),
              c.expected);
    EXPECT_EQ(period->text, c.text);
  }
}

TEST(SheetPeriod, ReadsThePeriodOfSheetAndFileNames) {
  const struct {
    const char* name;
    std::array<std::uint32_t, 4> expected;  // all 0: no period
  } kCases[] = {
      {"科目余额表_202106", {2021, 6, 2021, 6}},
      {"余额表2025", {2025, 0, 2025, 0}},
      {"2021年6月", {2021, 6, 2021, 6}},
      {"科目余额表2023.12", {2023, 12, 2023, 12}},
      {"余额表 2023.01-2023.06", {2023, 1, 2023, 6}},
      {"余额表202101-202106", {2021, 1, 2021, 6}},
      {"余额表202106-202101", {2021, 6, 2021, 6}},
      {"科目余额表（2022年度）", {2022, 0, 2022, 0}},
      // No period: no year, a day, digits inside longer numbers, a month 13.
      {"Sheet1", {}},
      {"科目余额表", {}},
      {"导出20240105", {}},
      {"余额表_202113", {}},
      {"凭证1234567", {}},
      {"科目100201", {}},
      {"", {}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    const auto period = period_in_name(c.name);
    if (c.expected[0] == 0) {
      EXPECT_FALSE(period.has_value()) << period->first_year;
      continue;
    }
    ASSERT_TRUE(period.has_value());
    EXPECT_EQ((std::array<std::uint32_t, 4>{period->first_year, period->first_month, period->last_year,
                                            period->last_month}),
              c.expected);
  }
}

TEST(SheetPeriod, NamesPeriodHeadings) {
  for (const std::string_view heading : {"期间", "会计期间", " 年度 ", "会计年度"}) {
    EXPECT_TRUE(is_period_heading(heading)) << heading;
  }
  for (const std::string_view heading : {"科目名称", "期间：2023年度", "日期", ""}) {
    EXPECT_FALSE(is_period_heading(heading)) << heading;
  }
}

// Building the mapped table keeps the period of the rows it removes at the top, with the
// sheet row it stood in; a period in a kept row or below is not taken.
TEST(SheetPeriod, TheCleaningKeepsThePeriodOfTheRemovedTopRows) {
  const std::vector<std::string> titles = {"科目编号", "科目名称", "期初数", "借方发生额", "贷方发生额", "期末数"};
  const Json header(std::vector<Json>(titles.begin(), titles.end()));
  const Json line = {"1001", "现金", "100", "10", "5", "105"};
  const Json printed = {"打印日期：2024-01-05", "", "", "", "", ""};
  struct Case {
    std::string name;
    Json grid;
    int before_num;
    std::uint32_t year;  // 0: none
    std::uint32_t row;
    std::string sheet = {};
    std::string file = {};
    common::PeriodOrigin origin = common::PeriodOrigin::Title;
  };
  const Case kCases[] = {
      {"a title row", {printed, {"科目余额表", "期间：2023年1期至2023年12期", "", "", "", ""}, header, line}, 3, 2023, 2},
      {"a 期间 column under the removed header",
       {{"科目编号", "科目名称", "期间", "借方发生额", "贷方发生额", "期末数"}, {"1001", "现金", "2022", "10", "5", "105"}},
       1, 2022, 2},
      {"only a printed date", {printed, header, line}, 2, 0, 0},
      {"no rows removed", {header, line}, 0, 0, 0},
      // Without one in the titles: the sheet name, then the file name.
      {"the sheet name", {header}, 1, 2021, 0, "2021年6月", "/in/科目余额表_202006.xlsx", common::PeriodOrigin::SheetName},
      {"the file name of a header-only sheet", {header}, 1, 2020, 0, "Sheet1", "C:\\in\\科目余额表_202006.xlsx",
       common::PeriodOrigin::FileName},
      {"a title before the names", {printed, {"2022年度", "", "", "", "", ""}, header, line}, 3, 2022, 2, "2021年6月",
       "/in/余额表2020.xlsx"},
      {"a folder's year is not the file's", {header, line}, 1, 0, 0, "Sheet1", "/2023/科目余额表.xlsx"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    const auto parsed = testing::parse_request(c.grid, testing::mapping_for(titles),
                                               testing::clearing_for(testing::Parameters{c.before_num, 0, "", ""}));
    common::RowAccount account;
    account.sheet = c.sheet;
    account.file = c.file;
    build_mapped_table(*parsed.request.data, parsed.request.columns, read_clearing_balance(parsed.request.clearing),
                       account);
    if (c.year == 0) {
      EXPECT_FALSE(account.period.has_value());
      continue;
    }
    ASSERT_TRUE(account.period.has_value());
    EXPECT_EQ(account.period->first_year, c.year);
    EXPECT_EQ(account.period->sheet_row, c.row);
    EXPECT_EQ(account.period->origin, c.origin);
  }
}

}  // namespace
}  // namespace tabrivo::cleaning
