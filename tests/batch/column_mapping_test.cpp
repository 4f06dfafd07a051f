/*
 * Checks what a column mapping makes of a sheet's rows: the titles, settings and directions taken
 * from it, the column objects built for the page, and the two looks at the data, for repeated
 * codes and for entry lines without date or voucher number. A test names a few mapping members,
 * has the defaults filled in by mapping_with(), and parses a small JSON grid. The applied mapping
 * then goes to the checked function together with the same grid, since columns are matched by
 * position.
 */
#include "mapping/column_mapping.h"

#include <gtest/gtest.h>

#include "batch/job_file.h"
#include "common/json_document.h"

namespace tabrivo::batch {
namespace {

// The empty column list is a starting value that update() replaces when the members bring their
// own. The last two arguments say where the mapping stands, for messages about a wrong member.
Json mapping_with(Json members) {
  Json mapping{{"columns_name", Json::array()}};
  mapping.update(members);
  return complete_mapping(mapping, "job.json", "files[0].mapping");
}

TEST(ApplyMapping, TakesFieldsByPositionAndKeepsFirstRowTextsBeyond) {
  // Four columns against two mapped ones: columns 2 and 3 take their titles from the first row, so
  // the number 7 becomes "7" and null becomes an empty title, both without a label.
  const auto document = common::JsonDocument::parse(R"([["编码","名称",7,null],["1001","现金",1,2]])");
  const common::JsonGridRows grid(document->root().get_array().value());
  const auto applied = mapping::apply_mapping(
      mapping_with({{"columns_name", {{{"title", "科目编号"}, {"label", "必选"}},
                                      {{"title", "科目名称"}, {"label", "必选"}}}},
                    {"year", 2023},
                    {"before_num", 1},
                    {"checkbox", true},
                    {"borrow_direction", {"贷", "借"}}}),
      grid);
  EXPECT_EQ(applied.titles, (std::vector<std::string>{"科目编号", "科目名称", "7", ""}));
  EXPECT_EQ(applied.labels, (std::vector<std::string>{"必选", "必选", "", ""}));
  // Members the mapping left out appear here with their defaults. The checkbox and the directions
  // are not part of these settings; they go into the derivation.
  EXPECT_EQ(applied.clearing, (Json{{"year", 2023},
                                    {"account_num", "1000"},
                                    {"account_name", "客商辅助"},
                                    {"before_num", 1},
                                    {"after_num", 0},
                                    {"column_name", ""},
                                    {"keywords", ""}}));
  EXPECT_EQ(applied.derivation.year, 2023);
  EXPECT_EQ(applied.derivation.before_num, 1);
  EXPECT_TRUE(applied.derivation.use_directions);
  // Directions the mapping leaves out keep the page's defaults.
  EXPECT_EQ(applied.derivation.directions.first_digit[0], "贷");
  EXPECT_EQ(applied.derivation.directions.first_digit[1], "借");
  // Two directions were given, for entries 0 and 1; this third one comes from the defaults.
  EXPECT_EQ(applied.derivation.directions.first_digit[2], "贷");
}

TEST(ApplyMapping, ColumnObjectsCarryThePageMembers) {
  const auto document = common::JsonDocument::parse(R"([["a"]])");
  const common::JsonGridRows grid(document->root().get_array().value());
  const auto applied =
      mapping::apply_mapping(mapping_with({{"columns_name", {{{"title", "科目编号"}, {"label", "必选"}}}}}), grid);
  mapping::DerivedColumn direction;
  // The appended column brings its own key, 2, and keeps it, although it is the second object in
  // the list.
  direction.header = mapping::AppendedColumn{"借贷方向", "必选", 2};
  EXPECT_EQ(mapping::column_objects(applied, {direction}),
            Json::parse(R"([
              {"dataKey":0,"title":"科目编号","label":"必选","width":160,"background":"#efefef","padding":0,"repeat":false},
              {"dataKey":2,"title":"借贷方向","label":"必选","width":160,"background":"#efefef","padding":0,"repeat":false}])"));
}

TEST(RepeatedCodes, AreFoundAmongKeptRowsOnly) {
  // Codes are compared with their type, so 1001 and "1001" are two codes, and empty cells count as
  // equal to each other. Only rows that stay are compared: with before_num 1 the rows 1001, 1001,
  // 1002 become 1001, 1002 and nothing repeats.
  const struct {
    const char* name;
    const char* grid;
    Json members;
    bool repeated;
  } cases[] = {
      {"distinct codes", R"([["1001"],["1002"]])", Json::object(), false},
      {"the same text twice", R"([["1001"],["1001"]])", Json::object(), true},
      {"a number and its text differ", R"([[1001],["1001"]])", Json::object(), false},
      {"two empty code cells count", R"([[""],["1001"],[""]])", Json::object(), true},
      {"a repeat in a removed row does not count", R"([["1001"],["1001"],["1002"]])",
       Json{{"before_num", 1}}, false},
      {"rows with a keyword are not looked at", R"([["合计"],["合计"],["1001"]])",
       Json{{"column_name", "科目编号"}, {"keywords", "合计"}}, false},
      {"keywords of another column do not matter", R"([["合计"],["合计"]])",
       Json{{"column_name", "科目名称"}, {"keywords", "合计"}}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Json members = c.members;
    // Column 0 is the code column in each case. A keyword removes rows only through a mapped
    // column of the given title; 科目名称 is not mapped here, so both 合计 rows stay and repeat.
    members["columns_name"] = Json::array({Json{{"title", "科目编号"}, {"label", "必选"}}});
    const auto document = common::JsonDocument::parse(c.grid);
    const common::JsonGridRows grid(document->root().get_array().value());
    EXPECT_EQ(mapping::has_repeated_codes(mapping::apply_mapping(mapping_with(members), grid), grid), c.repeated);
  }
}

TEST(BlankVoucherFields, CountsEntryLinesWithoutDateOrVoucherNumber) {
  // A line counts when its account cell is filled but its date or voucher number is blank; null,
  // an empty text and spaces are all blank.
  const struct {
    const char* name;
    const char* grid;
    Json members;
    std::size_t rows;
    std::vector<std::size_t> columns;
  } cases[] = {
      {"every line filled", R"([["2023-01-05","1","1001"],["2023-01-05","1","1002"]])", Json::object(), 0, {}},
      {"first lines only", R"([["2023-01-05","1","1001"],[null,null,"1002"],[" ","","1003"],["2023-01-06","2","1001"]])",
       Json::object(), 2, {0, 1}},
      {"only the voucher number missing", R"([["2023-01-05","1","1001"],["2023-01-05",null,"1002"]])",
       Json::object(), 1, {1}},
      {"lines without an account are totals, not entries", R"([["2023-01-05","1","1001"],[null,null,null]])",
       Json::object(), 0, {}},
      {"rows the mapping removes are not looked at", R"([["日期","凭证号","科目"],[null,null,"1001"],["2023-01-05","1","1001"]])",
       Json{{"before_num", 2}}, 0, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Json members = c.members;
    members["columns_name"] = Json::array({Json{{"title", "记账时间"}, {"label", "有则选"}},
                                           Json{{"title", "凭证编号"}, {"label", "必选"}},
                                           Json{{"title", "科目编号"}, {"label", "必选"}}});
    const auto document = common::JsonDocument::parse(c.grid);
    const common::JsonGridRows grid(document->root().get_array().value());
    const auto found = mapping::blank_voucher_fields(mapping::apply_mapping(mapping_with(members), grid), grid);
    // Lines are counted once, however many fields they lack: two lines with both fields blank give
    // 2, not 4. The columns are the positions in which a blank was found.
    EXPECT_EQ(found.rows, c.rows);
    EXPECT_EQ(found.columns, c.columns);
  }
}

}  // namespace
}  // namespace tabrivo::batch
