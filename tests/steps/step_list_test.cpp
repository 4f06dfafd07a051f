/*
 * Checks how a JSON step list is read into steps and how a wrong one is refused. read_steps works
 * without knowing the sheet, so it checks the form, the field names and the size limits;
 * check_columns runs afterwards, once the number of columns is known. Both refuse with a StepError
 * that gives the path of the wrong member, such as steps[1].into, apart from the description of
 * the problem.
 */
#include "steps/step_list.h"

#include <gtest/gtest.h>

namespace tabrivo::steps {
namespace {

// The target fields allowed in these tests. 核算项目名称 is left out, and the case of a field from
// another sheet type depends on that.
bool journal_field(std::string_view field) {
  for (const auto* name : {"凭证种类", "凭证编号", "科目编号", "科目名称", "借方发生额", "贷方发生额", "会计年", "会计月"}) {
    if (field == name) return true;
  }
  return false;
}

TEST(StepList, ReadsEveryOp) {
  const auto steps = read_steps(Json::parse(R"([
      {"op": "fillDown", "columns": [3, 4]},
      {"op": "splitByDirection", "amount": 7, "direction": 6, "debit": ["D"], "credit": ["C"],
       "into": ["借方发生额", "贷方发生额"]},
      {"op": "splitCodeName", "column": 0, "into": ["科目编号", "科目名称"]},
      {"op": "splitVoucher", "column": 5, "into": ["凭证种类", "凭证编号"]},
      {"op": "keepRows", "column": 2, "equals": ["人民币"]},
      {"op": "dropRows", "column": 1, "empty": true},
      {"op": "dropRows", "column": 4, "pattern": "合计|小计"},
      {"op": "period", "column": 4, "into": ["会计年", "会计月"]}])"),
                                "steps", journal_field);
  // Must stop the test on failure, since the steps are indexed below.
  ASSERT_EQ(steps.size(), 8u);
  EXPECT_EQ(steps[0].columns.size(), 2u);
  // Each column keeps the path it was read from next to its number, so a later check can still
  // name the exact list entry.
  EXPECT_EQ(steps[0].columns[1].first, "steps[0].columns[1]");
  // std::get throws when the step holds another kind of operation, so this also checks that the op
  // was read as the right type.
  const auto& split = std::get<SplitByDirection>(steps[1].operation);
  EXPECT_EQ(split.debit_words, std::vector<std::string>{"D"});
  EXPECT_EQ(steps[1].into, (std::vector<std::string>{"借方发生额", "贷方发生额"}));
  EXPECT_EQ(std::get<RowFilter>(steps[5].operation).match, RowFilter::Match::Empty);
  // Step 4 is the keepRows step. It and dropRows share the RowFilter type, and `keep` tells them
  // apart.
  EXPECT_FALSE(std::get<RowFilter>(steps[4].operation).keep == false);
}

// Neither "debit" nor "credit" is given here, so each list must hold its one default word.
TEST(StepList, DirectionWordsDefaultToTheChineseOnes) {
  const auto steps = read_steps(Json::parse(R"([{"op": "splitByDirection", "amount": 1, "direction": 0,
                                                "into": ["借方发生额", "贷方发生额"]}])"),
                                "steps", journal_field);
  const auto& split = std::get<SplitByDirection>(steps[0].operation);
  EXPECT_EQ(split.debit_words, std::vector<std::string>{"借"});
  EXPECT_EQ(split.credit_words, std::vector<std::string>{"贷"});
}

TEST(StepList, NamesTheWrongMember) {
  const struct {
    const char* name;
    const char* steps;
    // The path counts from 0, so a fault in the second step is under steps[1]. It is compared
    // whole, unlike the problem text.
    const char* member;
    // Only a part of the message, so the wording around it can change without breaking the case.
    const char* problem_part;
  } cases[] = {
      {"not a list", R"({"op": "fillDown"})", "steps", "必须是列表"},
      {"step not an object", R"([3])", "steps[0]", "必须是对象"},
      {"no op", R"([{"columns": [1]}])", "steps[0].op", "缺少此项"},
      {"unknown op", R"([{"op": "fill"}])", "steps[0].op", "必须是 fillDown"},
      {"unknown member", R"([{"op": "fillDown", "columns": [1], "colums": [2]}])", "steps[0].colums",
       "不是可用的设置项"},
      {"negative column", R"([{"op": "splitVoucher", "column": -1, "into": ["凭证种类", "凭证编号"]}])",
       "steps[0].column", "必须是不小于 0 的列号"},
      {"column as text", R"([{"op": "fillDown", "columns": [1, "2"]}])", "steps[0].columns[1]",
       "必须是不小于 0 的列号"},
      {"empty column list", R"([{"op": "fillDown", "columns": []}])", "steps[0].columns", "至少有一个列号"},
      {"field of another sheet type",
       R"([{"op": "splitCodeName", "column": 0, "into": ["科目编号", "核算项目名称"]}])", "steps[0].into",
       "“核算项目名称”不是此表类型的字段"},
      {"one field for two", R"([{"op": "period", "column": 0, "into": ["会计年"]}])", "steps[0].into",
       "必须是 2 个目标字段"},
      {"field filled twice",
       R"([{"op": "constant", "value": "记", "into": ["凭证种类"]},
           {"op": "splitVoucher", "column": 1, "into": ["凭证种类", "凭证编号"]}])",
       "steps[1].into", "已由前面的步骤生成"},
      {"pattern RE2 refuses", R"([{"op": "fillDown", "columns": [0]}, {"op": "dropRows", "column": 1, "pattern": "(合计"}])",
       "steps[1].pattern", "不是有效的正则表达式"},
      {"two matches", R"([{"op": "keepRows", "column": 1, "equals": ["a"], "empty": true}])", "steps[0].equals",
       "只能写"},
      {"no match", R"([{"op": "keepRows", "column": 1}])", "steps[0].equals", "只能写"},
      {"empty not a boolean", R"([{"op": "dropRows", "column": 1, "empty": "yes"}])", "steps[0].empty",
       "true 或 false"},
      {"direction words not texts",
       R"([{"op": "splitByDirection", "amount": 1, "direction": 0, "debit": [1], "into": ["借方发生额", "贷方发生额"]}])",
       "steps[0].debit", "文本列表"},
      {"constant not a text", R"([{"op": "constant", "value": 1, "into": ["凭证种类"]}])", "steps[0].value",
       "必须是文本"},
  };
  for (const auto& c : cases) {
    try {
      // The result is dropped because only the exception matters. An exception of another type is
      // not caught below and fails the test.
      read_steps(Json::parse(c.steps), "steps", journal_field);
      ADD_FAILURE() << c.name << ": accepted";
    } catch (const StepError& error) {
      EXPECT_EQ(error.member(), c.member) << c.name;
      EXPECT_NE(error.problem().find(c.problem_part), std::string::npos) << c.name << ": " << error.problem();
      // The full message must also contain the path, for callers that show only what().
      EXPECT_NE(std::string(error.what()).find(c.member), std::string::npos) << c.name;
    }
  }
}

TEST(StepList, RefusesMoreStepsThanTheLimit) {
  Json steps = Json::array();
  // The <= makes one step more than the limit.
  for (std::size_t index = 0; index <= kMaxSteps; ++index) steps.push_back(Json{{"op", "fillDown"}, {"columns", Json::array({0})}});
  EXPECT_THROW(read_steps(steps, "steps", journal_field), StepError);
  // With one step removed the list has exactly kMaxSteps, which must be accepted: the limit itself
  // is allowed.
  steps.erase(steps.begin());
  EXPECT_EQ(read_steps(steps, "steps", journal_field).size(), kMaxSteps);
}

// A step's texts are copied into every row they fill: each is bounded, and
// a text just at its bound is still taken.
TEST(StepList, BoundsEveryTextOfAStep) {
  // Builds a text of `count` characters. 记 takes three bytes in UTF-8, so the 200 characters of
  // the bound are 600 bytes, and a check that counted bytes would refuse them.
  const auto chinese = [](std::size_t count) {
    std::string text;
    for (std::size_t k = 0; k < count; ++k) text += "记";
    return text;
  };
  const auto constant = [](const std::string& value) {
    return Json::array({{{"op", "constant"}, {"value", value}, {"into", Json::array({"凭证种类"})}}});
  };
  const auto dropping = [](const std::string& pattern) {
    return Json::array({{{"op", "dropRows"}, {"column", 1}, {"pattern", pattern}}});
  };
  // Takes Json rather than a string, so a case can pass a list with one long word or a list with
  // too many words.
  const auto keeping = [](const Json& equals) {
    return Json::array({{{"op", "keepRows"}, {"column", 1}, {"equals", equals}}});
  };
  struct Case {
    const char* name;
    Json steps;
    const char* member;  // empty when the steps are taken
    // Compared whole, unlike in the test above, because the message states the bound; a changed
    // limit shows up here.
    std::string problem;
  };
  const std::vector<Case> cases = {
      {"a constant at the bound (in characters, not bytes)", constant(chinese(kMaxStepTextCharacters)), "", ""},
      {"a constant past it", constant(chinese(kMaxStepTextCharacters + 1)), "steps[0].value", "不能超过 200 个字符"},
      {"a pattern at the bound", dropping(std::string(kMaxStepPatternCharacters, 'a')), "", ""},
      {"a pattern past it", dropping(std::string(kMaxStepPatternCharacters + 1, 'a')), "steps[0].pattern",
       "不能超过 1000 个字符"},
      {"a word past the bound", keeping(Json::array({"a", chinese(kMaxStepTextCharacters + 1)})), "steps[0].equals",
       "不能超过 200 个字符"},
      {"too many words", keeping(Json(std::vector<std::string>(kMaxStepTexts + 1, "a"))), "steps[0].equals",
       "最多只能有 100 项"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Cases at the bound name no member: they must be read without an exception, and nothing is
    // left to compare.
    if (std::string(c.member).empty()) {
      EXPECT_NO_THROW(read_steps(c.steps, "steps", journal_field));
      continue;
    }
    try {
      read_steps(c.steps, "steps", journal_field);
      ADD_FAILURE() << "accepted";
    } catch (const StepError& error) {
      EXPECT_EQ(error.member(), c.member);
      EXPECT_EQ(error.problem(), c.problem);
    }
  }
}

TEST(StepList, ColumnsBeyondTheSheetNameTheirMember) {
  const auto steps = read_steps(Json::parse(R"([{"op": "fillDown", "columns": [0, 4]}])"), "steps", journal_field);
  // Five columns are numbered 0 to 4, so column 4 is the last one that exists.
  EXPECT_NO_THROW(check_columns(steps, 5));
  try {
    // The same steps on a sheet one column narrower: column 4 is now just past the end.
    check_columns(steps, 4);
    ADD_FAILURE() << "accepted";
  } catch (const StepError& error) {
    // Names the second entry of the list, not just the step, because column 0 before it is valid.
    EXPECT_EQ(error.member(), "steps[0].columns[1]");
    EXPECT_EQ(error.problem(), "第 4 列不存在（表格只有 4 列，列号从 0 开始）");
  }
}

}  // namespace
}  // namespace tabrivo::steps
