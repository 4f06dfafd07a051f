/*
 * Checks how the JSON objects of a request are read into plain records: column entries, the
 * parameters and the direction table. Required texts must be present and be texts, optional
 * numbers may be null or absent, and keys the records do not use are passed over. Errors name the
 * key, and in a list also the entry, so that the user can find the faulty value.
 */
#include "cleaning/request_records.h"

#include <gtest/gtest.h>

#include "common/json_document.h"
#include "expect_display_error.h"

namespace tabrivo::cleaning {
namespace {

// The returned object is a view into the document, so the caller must keep the document alive
// while using it. A root that is not an object makes value() throw.
simdjson::dom::object object_of(const std::shared_ptr<const common::JsonDocument>& document) {
  return document->root().get_object().value();
}

TEST(RequestRecords, ReadsAColumnsObjectAndIgnoresExtraKeys) {
  const auto document = common::JsonDocument::parse(
      R"([{"background":"#efefef","dataKey":3,"title":"科目编号","label":"必选","width":160,)"
      R"("padding":0,"repeat":false}])");
  const auto records = read_columns_objects(document->root().get_array().value());
  ASSERT_EQ(records.size(), 1U);
  EXPECT_EQ(records[0].background, "#efefef");
  EXPECT_EQ(records[0].data_key, 3U);
  EXPECT_EQ(records[0].title, "科目编号");
  EXPECT_EQ(records[0].label, "必选");
  EXPECT_EQ(records[0].width, 160);
}

TEST(RequestRecords, ReadsTheParametersWithOptionalCounts) {
  struct Case {
    std::string_view json;
    // The types follow the accepted ranges: before_num is signed and may be negative, while year
    // and after_num are not.
    std::optional<std::uint64_t> year;
    std::optional<std::int64_t> before;
    std::optional<std::uint64_t> after;
  };
  // These are just the openings of objects. Each ends in a brace or a comma, and the shared keys
  // appended below complete it.
  const Case cases[] = {
      {R"({"year":2022,"before_num":2,"after_num":1,)", 2022, 2, 1},
      {R"({"year":null,"before_num":null,"after_num":null,)", std::nullopt, std::nullopt, std::nullopt},
      {R"({)", std::nullopt, std::nullopt, std::nullopt},
      {R"({"before_num":-4,)", std::nullopt, -4, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.json);
    const auto document = common::JsonDocument::parse(
        std::string(c.json) +
        R"("account_num":"1000","account_name":"客商辅助","column_name":"科目名称","keywords":"小计"})");
    const ClearingBalance clearing = read_clearing_balance(object_of(document));
    // A null and an absent key must both arrive as an empty optional, not as 0, so the two cannot
    // be told apart afterwards.
    EXPECT_EQ(clearing.year, c.year);
    EXPECT_EQ(clearing.before_num, c.before);
    EXPECT_EQ(clearing.after_num, c.after);
    EXPECT_EQ(clearing.account_num, "1000");
    EXPECT_EQ(clearing.account_name, "客商辅助");
    EXPECT_EQ(clearing.column_name, "科目名称");
    EXPECT_EQ(clearing.keywords, "小计");
  }
}

TEST(RequestRecords, RejectsParametersThatDoNotRead) {
  struct Case {
    std::string_view json;
    std::string_view text;
  };
  // Each object has a single fault, so the expected message does not depend on the order in which
  // keys are checked. No conversion takes place: the number 1000 is not accepted as a text, the
  // text 2022 not as a year, and 2.0 not as an integer although it is whole.
  constexpr Case kCases[] = {
      {R"({"account_name":"a","column_name":"","keywords":""})", "参数设置缺少“account_num”"},
      {R"({"account_num":1000,"account_name":"a","column_name":"","keywords":""})",
       "参数设置中的“account_num”应为文本"},
      {R"({"account_num":"1","account_name":"a","column_name":"","keywords":"","after_num":-1})",
       "参数设置中的“after_num”应为不小于 0 的整数或 null"},
      {R"({"account_num":"1","account_name":"a","column_name":"","keywords":"","before_num":2.0})",
       "参数设置中的“before_num”应为整数或 null"},
      {R"({"account_num":"1","account_name":"a","column_name":"","keywords":"","year":"2022"})",
       "参数设置中的“year”应为不小于 0 的整数或 null"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.json);
    const auto document = common::JsonDocument::parse(c.json);
    EXPECT_DISPLAY_ERROR(read_clearing_balance(object_of(document)), std::string(c.text));
  }
}

TEST(RequestRecords, ReadsTheDirectionTableInPageOrder) {
  const auto document = common::JsonDocument::parse(
      R"([{"first_num":"1","borrowing":"借"},{"first_num":"2","borrowing":"贷"}])");
  const auto rows = read_borrowing_list(document->root().get_array().value());
  ASSERT_EQ(rows.size(), 2U);
  EXPECT_EQ(rows[0].borrowing, "借");
  EXPECT_EQ(rows[1].borrowing, "贷");

  // The first entry has no first_num and still passes. The error concerns the second entry, which
  // shows that just borrowing is required.
  const auto bad = common::JsonDocument::parse(R"([{"borrowing":"借"},{"first_num":"2"}])");
  EXPECT_DISPLAY_ERROR(read_borrowing_list(bad->root().get_array().value()),
                       "借贷方向表第 2 项缺少“borrowing”");
}

}  // namespace
}  // namespace tabrivo::cleaning
