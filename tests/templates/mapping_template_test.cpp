/*
 * Checks the JSON template that build_mapping_template assembles from column, clearing and
 * direction records. The tests start from a valid Records value, change it where needed and pass
 * its parts on, through build when only the checkbox matters or directly when steps or direction
 * settings take part. Several expectations compare dumped text, so member order and the spelling
 * of numbers count as well as the values. Records that cannot be read must end in a display error
 * instead of a partial template.
 */
#include "templates/mapping_template.h"

#include <gtest/gtest.h>

#include "expect_display_error.h"
#include "templates/template_texts.h"

namespace tabrivo::templates {
namespace {

// The records as the balance page sends them, page-only members included.
struct Records {
  // Only the first row has padding and repeat, yet all three rows build, so these two are
  // optional. The empty label of the last row is a valid text, unlike a missing label, which is
  // rejected.
  Json columns = Json::parse(R"([
    {"background":"#efefef","dataKey":0,"title":"科目编号","label":"必选","width":160,"padding":2,"repeat":false},
    {"background":"#efefef","dataKey":1,"title":"不适用","label":"其他","width":160},
    {"background":"#efefef","dataKey":2,"title":"借方发生额","label":"","width":160}
  ])");
  Json clearing = Json::parse(R"({"year":2022,"account_num":"1000","account_name":"客商辅助",
    "before_num":3,"after_num":1,"column_name":"科目名称","keywords":"小计#合计"})");
  // Only the borrowing texts reach the template, as a plain list in row order: these two rows
  // become ["借","贷"].
  Json borrowing = Json::parse(R"([{"first_num":"1","borrowing":"借"},{"first_num":"2","borrowing":"贷"}])");
};

// Leaves steps and direction settings at their defaults, so the result holds just the ten basic
// members.
Json build(const Records& records, bool checkbox = false) {
  return build_mapping_template(records.columns, records.clearing, records.borrowing, checkbox);
}

TEST(MappingTemplate, KeepsTenMembersInOrderAndDropsPageOnlyKeys) {
  EXPECT_EQ(build(Records{}, true).dump(),
            R"({"columns_name":[{"title":"科目编号","label":"必选"},{"title":"不适用","label":"其他"},)"
            R"({"title":"借方发生额","label":""}],"year":2022,"account_num":"1000",)"
            R"("account_name":"客商辅助","before_num":3,"after_num":1,"column_name":"科目名称",)"
            R"("keywords":"小计#合计","borrow_direction":["借","贷"],"checkbox":true})");
}

TEST(MappingTemplate, KeepsTheStepsAfterTheTenMembersOnlyWhenThereAreAny) {
  const Records records;
  const Json steps = Json::parse(R"([{"op":"fillDown","columns":[0]}])");
  // Eleven members are the ten basic ones plus steps, which is stored unchanged.
  const Json with = build_mapping_template(records.columns, records.clearing, records.borrowing, false, steps);
  EXPECT_EQ(with.size(), 11U);
  EXPECT_EQ(with["steps"], steps);
  // Null and an empty list both mean no steps, and the key is then left out instead of being
  // stored empty.
  for (const Json& none : {Json(), Json::array()}) {
    EXPECT_FALSE(build_mapping_template(records.columns, records.clearing, records.borrowing, false, none)
                     .contains("steps"));
  }
}

// The ten members stay as they are; the direction preset and the prefix
// overrides follow them only when they are not the defaults, before the
// steps, so templates saved without them keep their text.
TEST(MappingTemplate, KeepsDirectionPresetAndOverridesOnlyWhenNotTheDefault) {
  const Records records;
  const Json steps = Json::parse(R"([{"op":"fillDown","columns":[0]}])");
  const Json chosen = Json::parse(R"({"direction_preset":"smallEnterprise",
      "direction_overrides":[{"prefix":"1231","direction":"贷"}]})");
  const Json with = build_mapping_template(records.columns, records.clearing, records.borrowing, true, steps, chosen);
  // Collecting the keys while iterating checks their position, not just their presence: steps must
  // come last although it is passed before the direction settings.
  std::vector<std::string> keys;
  for (const auto& [key, value] : with.items()) keys.push_back(key);
  EXPECT_EQ(keys, (std::vector<std::string>{"columns_name", "year", "account_num", "account_name", "before_num",
                                            "after_num", "column_name", "keywords", "borrow_direction", "checkbox",
                                            "direction_preset", "direction_overrides", "steps"}));
  EXPECT_EQ(with["direction_preset"], "smallEnterprise");
  EXPECT_EQ(with["direction_overrides"], chosen["direction_overrides"]);

  // Spelling out the defaults must give the same template as passing null or an empty object, so
  // neither direction key may appear.
  const Json defaults = Json::parse(R"({"direction_preset":"firstDigit","direction_overrides":[]})");
  for (const Json& none : {Json(), Json::object(), defaults}) {
    EXPECT_EQ(build_mapping_template(records.columns, records.clearing, records.borrowing, true, Json(), none),
              build(records, true));
  }
}

TEST(MappingTemplate, RejectsDirectionMembersThatDoNotRead) {
  const Records records;
  // Each text holds one bad member: an unknown preset name, an empty prefix, or a direction other
  // than the accepted words.
  for (const char* wrong : {R"({"direction_preset":"小企业"})",
                            R"({"direction_overrides":[{"prefix":"","direction":"贷"}]})",
                            R"({"direction_overrides":[{"prefix":"1","direction":"credit"}]})"}) {
    EXPECT_THROW(build_mapping_template(records.columns, records.clearing, records.borrowing, true, Json(),
                                        Json::parse(wrong)),
                 common::DisplayError)
        << wrong;
  }
}

TEST(MappingTemplate, MissingOrNullCountsAreStoredAsNull) {
  Records records;
  records.clearing.erase("year");
  records.clearing.erase("before_num");
  // An explicit null and an erased key lead to the same result: the member stays in the template
  // with the value null, so its position is kept.
  records.clearing["after_num"] = nullptr;
  records.borrowing = Json::array();
  records.columns = Json::array();
  EXPECT_EQ(build(records).dump(),
            R"({"columns_name":[],"year":null,"account_num":"1000","account_name":"客商辅助",)"
            R"("before_num":null,"after_num":null,"column_name":"科目名称","keywords":"小计#合计",)"
            R"("borrow_direction":[],"checkbox":false})");
}

TEST(MappingTemplate, KeepsIntegersAtTheEdgesOfTheirRanges) {
  Records records;
  // This is 2^64 - 1, which fits only an unsigned 64-bit integer, while before_num below takes
  // -2^63, the lowest signed one. Reading both members with one signed or floating type would
  // break one of them.
  records.clearing["year"] = Json::parse("18446744073709551615");
  records.clearing["before_num"] = Json::parse("-9223372036854775808");
  // The width is checked but not stored, so this lowest 32-bit value only has to pass without an
  // error.
  records.columns[0]["width"] = Json::parse("-2147483648");
  const Json result = build(records);
  EXPECT_EQ(result["year"].dump(), "18446744073709551615");
  EXPECT_EQ(result["before_num"].dump(), "-9223372036854775808");
}

TEST(MappingTemplate, RejectsRecordsThatDoNotRead) {
  struct Case {
    const char* why;
    // A plain function pointer is enough because the lambdas capture nothing; each one edits the
    // records it is given.
    void (*spoil)(Records&);
  };
  // Members that the template drops, such as dataKey, width and background, are still checked.
  // Integers must also be written as integers: 1.0 and 1e2 are refused although their values are
  // whole. The range cases sit one past the edge, such as 2147483648 for a width and
  // 9223372036854775808 for before_num.
  const Case cases[] = {
      {"dataKey with a fraction", [](Records& r) { r.columns[0]["dataKey"] = 1.0; }},
      {"negative dataKey", [](Records& r) { r.columns[0]["dataKey"] = -1; }},
      {"width with an exponent", [](Records& r) { r.columns[1]["width"] = Json::parse("1e2"); }},
      {"width past 32 bits", [](Records& r) { r.columns[1]["width"] = 2147483648LL; }},
      {"label missing", [](Records& r) { r.columns[2].erase("label"); }},
      {"background missing", [](Records& r) { r.columns[2].erase("background"); }},
      {"title not a text", [](Records& r) { r.columns[0]["title"] = 5; }},
      {"column not an object", [](Records& r) { r.columns[1] = "科目编号"; }},
      {"columns not a list", [](Records& r) { r.columns = Json::object(); }},
      {"direction row without borrowing", [](Records& r) { r.borrowing[1].erase("borrowing"); }},
      {"direction not a text", [](Records& r) { r.borrowing[0]["borrowing"] = nullptr; }},
      {"borrowing not a list", [](Records& r) { r.borrowing = "借"; }},
      {"account_num missing", [](Records& r) { r.clearing.erase("account_num"); }},
      {"keywords null", [](Records& r) { r.clearing["keywords"] = nullptr; }},
      {"before_num as text", [](Records& r) { r.clearing["before_num"] = "0"; }},
      {"before_num with a fraction", [](Records& r) { r.clearing["before_num"] = 1.5; }},
      {"before_num past 64 bits",
       [](Records& r) { r.clearing["before_num"] = Json::parse("9223372036854775808"); }},
      {"negative after_num", [](Records& r) { r.clearing["after_num"] = -1; }},
      {"negative year", [](Records& r) { r.clearing["year"] = -2022; }},
      {"clearing not an object", [](Records& r) { r.clearing = Json::array(); }},
  };
  for (const auto& test_case : cases) {
    SCOPED_TRACE(test_case.why);
    // Every case needs fresh records, since spoil changes them in place and an earlier fault would
    // hide the one under test.
    Records records;
    test_case.spoil(records);
    EXPECT_DISPLAY_ERROR(build(records), texts::kRecordsUnreadable);
  }
}

}  // namespace
}  // namespace tabrivo::templates
