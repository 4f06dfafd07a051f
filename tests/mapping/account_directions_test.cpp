// The direction an account code gets from a preset and the prefix
// overrides, the reading of both from a mapping, and the per-account
// preview the balance and auxiliary pages show before 确定.
#include <gtest/gtest.h>

#include "common/json_document.h"
#include "mapping/account_directions.h"
#include "mapping/column_mapping.h"
#include "mapping/direction_preview.h"

namespace tabrivo::mapping {
namespace {

using enum DirectionPreset;

// Sets just the preset and the overrides. The first-digit table stays as DirectionRules sets it
// up, and the cases below count on its default sides, such as 借 for 5 and 贷 for 6.
DirectionRules rules_of(DirectionPreset preset, std::vector<DirectionOverride> overrides = {}) {
  DirectionRules rules;
  rules.preset = preset;
  rules.overrides = std::move(overrides);
  return rules;
}

// Checks both the side and where it came from, since the side alone can hide a wrong path: 660201
// is 借 under Enterprise by the chart, and 66020101 is 借 by the override 660201. The source tells
// the two apart.
TEST(AccountDirection, ByPresetAndPrefix) {
  // These entries overlap on purpose. 66020101 begins with both 6602 (贷) and 660201 (借), and the
  // longer one gives 借, while 660202 matches 6602 alone and gets 贷. The entry "0" gives a side to
  // a code the presets leave without one. "1002." keeps its dot, so it matches 1002.01 but not
  // 100201, which falls back to the preset's 借.
  const std::vector<DirectionOverride> overrides = {{"6602", "贷"}, {"660201", "借"}, {"0", "借"}, {"1002.", "贷"}};
  const struct {
    const char* code;
    DirectionPreset preset;
    bool with_overrides;
    const char* direction;
    // Preset also covers the sides read from the first-digit table, whether the preset is
    // FirstDigit or a chart without that class. None goes with an empty direction.
    DirectionSource source;
  } cases[] = {
      // The first-digit table, as before presets.
      {"2202", FirstDigit, false, "贷", DirectionSource::Preset},
      {"6001", FirstDigit, false, "贷", DirectionSource::Preset},
      {"6602", FirstDigit, false, "贷", DirectionSource::Preset},
      {"5001", FirstDigit, false, "借", DirectionSource::Preset},
      {"1602", FirstDigit, false, "借", DirectionSource::Preset},
      // The general enterprise chart: income and expenses, contra accounts.
      {"6001", Enterprise, false, "贷", DirectionSource::Preset},
      {"6301", Enterprise, false, "贷", DirectionSource::Preset},
      {"6401", Enterprise, false, "借", DirectionSource::Preset},
      {"6711", Enterprise, false, "借", DirectionSource::Preset},
      {"6602", Enterprise, false, "借", DirectionSource::Preset},
      {"660201", Enterprise, false, "借", DirectionSource::Preset},
      {"5001", Enterprise, false, "借", DirectionSource::Preset},
      {"5402", Enterprise, false, "贷", DirectionSource::Preset},
      {"1001", Enterprise, false, "借", DirectionSource::Preset},
      {"1231", Enterprise, false, "贷", DirectionSource::Preset},
      {"1602", Enterprise, false, "贷", DirectionSource::Preset},
      {"1603", Enterprise, false, "贷", DirectionSource::Preset},
      {"1702", Enterprise, false, "贷", DirectionSource::Preset},
      {"2202", Enterprise, false, "贷", DirectionSource::Preset},
      {"2702", Enterprise, false, "借", DirectionSource::Preset},
      {"4001", Enterprise, false, "贷", DirectionSource::Preset},
      {"4201", Enterprise, false, "借", DirectionSource::Preset},
      {"1002.01", Enterprise, false, "借", DirectionSource::Preset},
      {"1602-01", Enterprise, false, "贷", DirectionSource::Preset},
      // A code too short to name a first-level account takes its class.
      {"60", Enterprise, false, "借", DirectionSource::Preset},
      // A class the chart has no accounts in: the first-digit table.
      {"7001", Enterprise, false, "借", DirectionSource::Preset},
      {"8001", Enterprise, false, "贷", DirectionSource::Preset},
      // The small-enterprise chart: class 5 holds both sides, 4 is costs.
      {"5001", SmallEnterprise, false, "贷", DirectionSource::Preset},
      {"5301", SmallEnterprise, false, "贷", DirectionSource::Preset},
      {"5401", SmallEnterprise, false, "借", DirectionSource::Preset},
      {"5801", SmallEnterprise, false, "借", DirectionSource::Preset},
      {"500101", SmallEnterprise, false, "贷", DirectionSource::Preset},
      {"4001", SmallEnterprise, false, "借", DirectionSource::Preset},
      {"3001", SmallEnterprise, false, "贷", DirectionSource::Preset},
      {"1602", SmallEnterprise, false, "贷", DirectionSource::Preset},
      {"1702", SmallEnterprise, false, "贷", DirectionSource::Preset},
      {"1231", SmallEnterprise, false, "借", DirectionSource::Preset},
      {"6001", SmallEnterprise, false, "贷", DirectionSource::Preset},
      // Codes that do not begin with 1 to 9 get nothing, whatever the preset.
      {"0101", Enterprise, false, "", DirectionSource::None},
      {"A01", SmallEnterprise, false, "", DirectionSource::None},
      {" 1001", Enterprise, false, "", DirectionSource::None},
      {"", FirstDigit, false, "", DirectionSource::None},
      // Overrides: the longest matching prefix wins over the preset.
      {"6602", Enterprise, true, "贷", DirectionSource::Prefix},
      {"660202", Enterprise, true, "贷", DirectionSource::Prefix},
      {"66020101", Enterprise, true, "借", DirectionSource::Prefix},
      {"6603", Enterprise, true, "借", DirectionSource::Preset},
      {"0101", FirstDigit, true, "借", DirectionSource::Prefix},
      // Compared as the sheet writes the code.
      {"1002.01", Enterprise, true, "贷", DirectionSource::Prefix},
      {"100201", Enterprise, true, "借", DirectionSource::Preset},
  };
  for (const auto& c : cases) {
    // Both arms of the conditional need the same type, so the empty list is spelled out as a
    // vector.
    const auto rules = rules_of(c.preset, c.with_overrides ? overrides : std::vector<DirectionOverride>{});
    const auto got = account_direction(c.code, rules);
    // The code and the preset are added to the message because one code appears under several
    // presets: 5001 is 借 under FirstDigit and Enterprise but 贷 under SmallEnterprise.
    EXPECT_EQ(got.direction, c.direction) << c.code << " preset " << preset_name(c.preset);
    EXPECT_EQ(got.source, c.source) << c.code << " preset " << preset_name(c.preset);
  }
}

// A chart preset does not replace the first-digit table altogether. The table still answers for
// classes the chart lacks, so edits to it must keep reaching those codes.
TEST(AccountDirection, ChartClassesNotInTheChartFollowTheEditedTable) {
  auto rules = rules_of(SmallEnterprise);
  // The table is indexed by digit minus one, so [5] is the entry for codes starting with 6. Its
  // default is 贷, as 6001 shows in the test above, so the 借 expected next can come from this edit
  // alone.
  rules.first_digit[5] = "借";  // class 6 does not exist in the small-enterprise chart
  EXPECT_EQ(account_direction("6001", rules).direction, "借");
  rules.first_digit[4] = "借";  // class 5 does: the chart decides
  EXPECT_EQ(account_direction("5001", rules).direction, "贷");
}

// Each case gives the two members as JSON text, and a refused one must be named by its full path,
// down to the entry's index and key. With the prefix "1" given twice, the second entry is the one
// named: direction_overrides[1].prefix.
TEST(DirectionMembers, ReadCheckedAndNamed) {
  const struct {
    const char* preset;
    const char* overrides;
    // An empty string also works as the expected value in the check after a successful copy, so a
    // case reads exactly when its member is "".
    const char* member;  // empty: reads
  } cases[] = {
      {"null", "null", ""},
      {R"("smallEnterprise")", R"([{"prefix": "1231", "direction": "贷"}])", ""},
      {R"("小企业")", "null", "direction_preset"},
      {"3", "null", "direction_preset"},
      {"null", R"({"prefix": "1"})", "direction_overrides"},
      {"null", R"(["1231"])", "direction_overrides[0]"},
      {"null", R"([{"prefix": "", "direction": "贷"}])", "direction_overrides[0].prefix"},
      {"null", R"([{"prefix": 1231, "direction": "贷"}])", "direction_overrides[0].prefix"},
      {"null", R"([{"prefix": "1231", "direction": "credit"}])", "direction_overrides[0].direction"},
      {"null", R"([{"prefix": "1231"}])", "direction_overrides[0].direction"},
      {"null", R"([{"prefix": "1231", "direction": "贷", "note": "x"}])", "direction_overrides[0].note"},
      {"null", R"([{"prefix": "1", "direction": "贷"}, {"prefix": "1", "direction": "借"}])",
       "direction_overrides[1].prefix"},
  };
  for (const auto& c : cases) {
    // Both members are present in every case, so "null" here tests a member that is written as
    // null. Members left out altogether are covered by the next test.
    const Json mapping{{"direction_preset", Json::parse(c.preset)}, {"direction_overrides", Json::parse(c.overrides)}};
    Json written = Json::object();
    try {
      copy_direction_members(mapping, written);
      // Reached when nothing was thrown. A case that names a member fails here, because its rule
      // let the bad value through.
      EXPECT_STREQ(c.member, "") << c.preset << " " << c.overrides;
    } catch (const DirectionRuleError& error) {
      // A case that ought to read but throws fails at this comparison, since the error's member is
      // then set against "".
      EXPECT_EQ(error.member(), c.member) << c.overrides;
      // The message has to contain the path as well, so that whoever sees just the text can find
      // the entry at fault.
      EXPECT_NE(std::string(error.what()).find(c.member), std::string::npos) << error.what();
    }
  }
}

// A preset of firstDigit and an empty override list count as the default and add no member, just
// as if they were absent. A mapping that never used presets therefore keeps its written form.
TEST(DirectionMembers, WrittenOnlyWhenNotTheDefault) {
  // One object is passed through all three calls. The first two must leave it empty, or the exact
  // comparison after the third would be about leftovers as well.
  Json written = Json::object();
  copy_direction_members(Json{{"direction_preset", "firstDigit"}, {"direction_overrides", Json::array()}}, written);
  EXPECT_EQ(written, Json::object());
  copy_direction_members(Json::object(), written);
  EXPECT_EQ(written, Json::object());
  // The inner braces form an object from key and value pairs, and the braces around them make it a
  // one-entry array. With one pair of braces fewer the overrides would not be a list of entries.
  copy_direction_members(Json{{"direction_preset", "enterprise"},
                              {"direction_overrides", {{{"prefix", "1231"}, {"direction", "贷"}}}}},
                         written);
  EXPECT_EQ(written, Json::parse(R"({"direction_preset": "enterprise",
                                     "direction_overrides": [{"prefix": "1231", "direction": "贷"}]})"));
}

TEST(DirectionMembers, BoundedInCountAndLength) {
  Json many = Json::array();
  // The loop includes the limit itself, so it builds one entry more than is allowed. The prefixes
  // "1", "2", "3" and so on all differ, which keeps the duplicate rule from being the reason for
  // the error.
  for (std::size_t index = 0; index <= kMaxDirectionOverrides; ++index) {
    many.push_back({{"prefix", std::to_string(index + 1)}, {"direction", "借"}});
  }
  EXPECT_THROW(read_direction_overrides(many), DirectionRuleError);
  // Dropping the last entry leaves exactly the limit, which must still be read in full. The pair
  // of checks pins the bound from both sides.
  many.erase(many.size() - 1);
  EXPECT_EQ(read_direction_overrides(many).size(), kMaxDirectionOverrides);

  // One byte over the length limit. The digit 1 takes a single byte, so the number of characters
  // equals the number of bytes that is bounded.
  const Json long_prefix = {{{"prefix", std::string(kMaxOverridePrefixBytes + 1, '1')}, {"direction", "借"}}};
  EXPECT_THROW(read_direction_overrides(long_prefix), DirectionRuleError);
}

// A balance sheet: a header row, accounts (one repeated, one subtotal, one
// empty code) and a total row; mapped as the page maps it.
Json balance_mapping(Json extra = Json::object()) {
  Json mapping = {{"columns_name",
                   {{{"title", "科目编号"}, {"label", "必选"}}, {{"title", "科目名称"}, {"label", "必选"}}}},
                  {"year", 2023},
                  {"account_num", "1000"},
                  {"account_name", "客商辅助"},
                  {"before_num", 1},
                  {"after_num", 1},
                  {"column_name", "科目编号"},
                  {"keywords", "小计"},
                  {"borrow_direction", {"借", "贷", "贷", "贷", "借", "贷", "借", "贷", "借"}},
                  {"checkbox", true}};
  // Members of extra replace those of the same name and the rest are added. The replacement is
  // whole, not merged: an extra columns_name would drop both columns set above.
  mapping.update(extra);
  return mapping;
}

// Nine rows, of which four codes survive: 1001, 5001, 5401 and 0101. The code 5001 is a JSON
// number on purpose, and has to come out as the text "5001" and match prefixes like the others.
constexpr const char* kBalanceGrid = R"([
  ["科目编码", "科目名称"],
  ["1001", "库存现金"], [5001, "主营业务收入"], ["5401", "主营业务成本"], ["1001", "库存现金"],
  ["资产小计", null], [null, "空"], ["0101", "旧科目"],
  ["合计", null]])";

// Takes the steps in the order they depend on each other: parse, view the rows, apply the mapping,
// preview. The document, the grid and the applied mapping end with this function while the tests
// go on reading the preview, so the preview must not point into them.
DirectionPreview preview_of(const Json& mapping, const char* grid_text) {
  const auto document = common::JsonDocument::parse(grid_text);
  const common::JsonGridRows grid(document->root().get_array().value());
  const auto applied = apply_mapping(mapping, grid);
  // Holds the same word as the keywords member of balance_mapping but does not read it, so a test
  // with another keyword would have to change this as well.
  const auto subtotal = [](std::string_view text) { return text.find("小计") != std::string_view::npos; };
  return preview_directions(applied, grid, subtotal);
}

// Covers three sources in one sheet. 5001 takes 贷 from the small-enterprise chart, 5401 takes 贷
// from the prefix 54 although the chart says 借, and 0101 has neither.
TEST(DirectionPreview, EachKeptCodeOnceWithItsDirectionAndSource) {
  const auto preview = preview_of(
      balance_mapping({{"direction_preset", "smallEnterprise"},
                       {"direction_overrides", {{{"prefix", "54"}, {"direction", "贷"}}}}}),
      kBalanceGrid);
  EXPECT_FALSE(preview.from_column);
  const Json reply = direction_preview_json(preview);
  // The repeated 1001 counts once, and the header, subtotal, empty-code and total rows do not
  // count. 0101 does count although it gets no direction, so the user can see that it lacks one.
  EXPECT_EQ(reply.at("total"), 4);
  const Json got = reply.at("accounts");
  // The accounts stand in the order of their first row and are not sorted by code, which is why
  // 0101 comes last.
  EXPECT_EQ(got, Json::parse(R"([
    {"code": "1001", "name": "库存现金", "direction": "借", "source": "preset"},
    {"code": "5001", "name": "主营业务收入", "direction": "贷", "source": "preset"},
    {"code": "5401", "name": "主营业务成本", "direction": "贷", "source": "prefix"},
    {"code": "0101", "name": "旧科目", "direction": "", "source": "none"}])"));
}

TEST(DirectionPreview, TheSheetsDirectionColumnIsShownAsItIs) {
  Json mapping = balance_mapping({{"direction_preset", "enterprise"}});
  // Adds a third mapped column, matching the third cell of the rows below. The title is what marks
  // it as the direction column; the sheet's own header says just 方向.
  mapping["columns_name"].push_back({{"title", "借贷方向"}, {"label", "有则选"}});
  // 6001 is 借 here although the enterprise chart gives it 贷, so a preview that computed the side
  // instead of reading it would fail. The header and the 合计 row fall away through before_num and
  // after_num, both 1.
  const auto preview = preview_of(mapping, R"([["编码", "名称", "方向"], ["6001", "收入", "借"], ["1602", "折旧", "贷"], ["合计"]])");
  EXPECT_TRUE(preview.from_column);
  // An assertion that stops the test, because the next lines index into the list.
  ASSERT_EQ(preview.accounts.size(), 2u);
  EXPECT_EQ(preview.accounts[0].direction, "借");
  EXPECT_EQ(preview.accounts[0].source, DirectionSource::Column);
}

TEST(DirectionPreview, BoundedListWithTheFullCount) {
  // The second argument caps the accounts listed, not those counted: two are returned and the
  // total still says 4, so the page can tell that the list was cut.
  const Json reply = direction_preview_json(preview_of(balance_mapping(), kBalanceGrid), 2);
  EXPECT_EQ(reply.at("total"), 4);
  ASSERT_EQ(reply.at("accounts").size(), 2u);
  EXPECT_EQ(reply.at("accounts")[1].at("code"), "5001");
}

TEST(DirectionPreview, NothingWithoutACodeColumn) {
  Json mapping = balance_mapping();
  // Marks the code column as not applicable while the name column stays mapped. The result must be
  // an empty list and not an exception.
  mapping["columns_name"][0]["title"] = "不适用";
  EXPECT_TRUE(preview_of(mapping, kBalanceGrid).accounts.empty());
}

}  // namespace
}  // namespace tabrivo::mapping
