/*
 * Checks how a conversion job file is read: paths resolved, defaults filled in, the kinds of
 * mapping told apart, and wrong members refused with a message that names them. Each test writes
 * job.json into its own temporary folder and passes it to read_convert_job(). The good jobs are
 * checked member by member; the faulty ones go through one table that pairs a job text with a
 * piece of the expected message.
 */
#include "batch/job_file.h"

#include <gtest/gtest.h>

#include <fstream>

#include "expect_display_error.h"
#include "temp_folder.h"

namespace tabrivo::batch {
namespace {

namespace fs = std::filesystem;

// The file name is fixed, so a second call in the same folder overwrites the first job. The
// unnamed stream closes at the end of its statement, before the path is returned.
fs::path write_job(const testing::TempFolder& folder, const std::string& text) {
  const fs::path path = folder.path() / "job.json";
  std::ofstream(path) << text;
  return path;
}

// A small mapping that is accepted, for cases whose fault, or point, lies elsewhere.
constexpr const char* kMapping = R"({"columns_name":[{"title":"科目编号","label":"必选"}]})";

// Puts the text between the brackets of the files list of an otherwise good job, so a fault can
// only come from the file entries. Two entries separated by a comma work as well.
std::string job_with_file(const std::string& file_member) {
  return std::string(R"({"balanceStyle":"余额分借贷两列","output":"out/前端数据.xlsx","files":[)") +
         file_member + "]}";
}

TEST(ConvertJob, ReadsPathsRelativeToTheJobAndItsFolder) {
  const testing::TempFolder folder;
  const auto path = write_job(folder, std::string(R"({"balanceStyle":"余额以正负反应借贷方向","folder":"exports/a",
    "output":"../out/前端数据.xlsx","files":[
      {"path":"科目余额表.xlsx","sheetType":"科目余额表","mapping":)") + kMapping + R"(},
      {"path":"序时账.xls","sheetType":"序时账","mapping":"saved","keepBlankVoucherFields":true},
      {"path":"序时账.xls","sheet":"二月","sheetType":"序时账","mapping":"saved"},
      {"path":"辅助明细账.xlsx","sheetType":"辅助明细账","mapping":"auto"}]})");
  const auto job = read_convert_job(path);
  EXPECT_EQ(job.balance_style, "余额以正负反应借贷方向");
  // The output is taken from the job's own folder and not from "folder", and the ".." is resolved:
  // the result lies in out, next to the job's folder. Source paths do go through "folder", as the
  // next check shows.
  EXPECT_EQ(job.output, folder.path().parent_path() / "out" / "前端数据.xlsx");
  ASSERT_EQ(job.sources.size(), 4u);
  EXPECT_EQ(job.sources[0].path, folder.path() / "exports" / "a" / "科目余额表.xlsx");
  EXPECT_EQ(job.sources[0].page, mapping::MappingPage::Balance);
  // The three ways to give a mapping show in two members: an object fills mapping, "auto" sets
  // recognize and leaves mapping empty, and "saved" leaves both unset.
  ASSERT_TRUE(job.sources[0].mapping.has_value());
  // Parameters left out take the pages' defaults.
  EXPECT_EQ(job.sources[0].mapping->at("year"), 2022);
  EXPECT_EQ(job.sources[0].mapping->at("account_name"), "客商辅助");
  // The mapping in the job names no directions, so all nine are defaults.
  EXPECT_EQ(job.sources[0].mapping->at("borrow_direction").size(), 9u);
  EXPECT_EQ(job.sources[1].page, mapping::MappingPage::Journal);
  EXPECT_FALSE(job.sources[1].mapping.has_value());
  // One workbook listed once per sheet: the first listed sheet by default.
  EXPECT_EQ(job.sources[1].sheet, std::nullopt);
  // The same workbook may be listed again as long as the sheet differs; entries 1 and 2 share a
  // path and are both kept.
  EXPECT_EQ(job.sources[2].sheet, "二月");
  EXPECT_FALSE(job.sources[1].recognize);
  // "auto": recognised when the sheet is read.
  EXPECT_TRUE(job.sources[3].recognize);
  EXPECT_FALSE(job.sources[3].mapping.has_value());
  // Blank voucher fields are kept only where the job says so; left out, the member reads as false.
  EXPECT_FALSE(job.sources[0].keep_blank_voucher_fields);
  EXPECT_TRUE(job.sources[1].keep_blank_voucher_fields);
}

TEST(ConvertJob, NamesTheMemberThatIsWrong) {
  // Positions in the messages count from zero, so steps[1] is the second step. Row counts may run
  // from 0 to 4194304: the case with 4194305 is one past the end, and 18446744073709551615 is the
  // largest unsigned 64-bit number, which would turn into -1, or pass for a small count, if it
  // were narrowed before the check.
  const struct {
    // Some jobs are wrong in two ways, which fixes the order of the checks: a missing or unknown
    // style, a wrong output name and an unknown top-level member are all reported although the
    // files list is empty too.
    const char* name;
    // For duplicates the path counts after it is normalised, so "./a.xlsx" is "a.xlsx" again, even
    // with another sheet type. Naming the same sheet of one workbook twice is refused in the same
    // way.
    std::string text;
    // A piece of the message, enough to show which member is named and what it has to be; the text
    // before it is left to the path check below.
    const char* message;
  } cases[] = {
      {"not JSON", "{", "不是有效的 JSON"},
      {"not an object", "[]", "最外层必须是一个对象"},
      {"no style", R"({"output":"a.xlsx","files":[]})", "缺少“balanceStyle”"},
      {"unknown style", R"({"balanceStyle":"两列","output":"a.xlsx","files":[]})",
       "中的“balanceStyle”必须是“余额分借贷两列”"},
      {"output not xlsx", R"({"balanceStyle":"余额分借贷两列","output":"a.xls","files":[]})",
       "中的“output”必须是以 .xlsx 结尾的文件路径"},
      {"no files", R"({"balanceStyle":"余额分借贷两列","output":"a.xlsx","files":[]})",
       "中的“files”必须是至少有一项的列表"},
      {"file not an object", job_with_file("3"), "中的“files[0]”必须是对象"},
      {"unknown sheet type",
       job_with_file(std::string(R"({"path":"a.xlsx","sheetType":"总账","mapping":)") + kMapping + "}"),
       "中的“files[0].sheetType”必须是“科目余额表”"},
      {"mapping missing", job_with_file(R"({"path":"a.xlsx","sheetType":"序时账"})"),
       "缺少“files[0].mapping”"},
      {"mapping a wrong text", job_with_file(R"({"path":"a.xlsx","sheetType":"序时账","mapping":"automatic"})"),
       "中的“files[0].mapping”必须是“saved”、“auto”或一个对应关系对象"},
      {"column without label",
       job_with_file(R"({"path":"a.xlsx","sheetType":"序时账","mapping":{"columns_name":[{"title":"凭证编号"}]}})"),
       "缺少“files[0].mapping.columns_name[0].label”"},
      {"negative row count",
       job_with_file(R"({"path":"a.xlsx","sheetType":"序时账","mapping":{"columns_name":[],"before_num":-1}})"),
       "中的“files[0].mapping.before_num”必须是 0 到 4194304 之间的整数"},
      {"row count past any sheet",
       job_with_file(R"({"path":"a.xlsx","sheetType":"序时账","mapping":{"columns_name":[],"after_num":4194305}})"),
       "中的“files[0].mapping.after_num”必须是 0 到 4194304 之间的整数"},
      {"row count past a signed 64-bit number",
       job_with_file(R"({"path":"a.xlsx","sheetType":"序时账","mapping":{"columns_name":[],"before_num":18446744073709551615}})"),
       "中的“files[0].mapping.before_num”必须是 0 到 4194304 之间的整数"},
      {"row count not whole",
       job_with_file(R"({"path":"a.xlsx","sheetType":"序时账","mapping":{"columns_name":[],"before_num":1.5}})"),
       "中的“files[0].mapping.before_num”必须是 0 到 4194304 之间的整数"},
      {"checkbox as text",
       job_with_file(R"({"path":"a.xlsx","sheetType":"序时账","mapping":{"columns_name":[],"checkbox":"yes"}})"),
       "中的“files[0].mapping.checkbox”必须是 true 或 false"},
      {"unknown top-level member", R"({"balanceStyle":"余额分借贷两列","output":"a.xlsx","ouput":"b.xlsx","files":[]})",
       "中的“ouput”不是任务文件可用的设置项"},
      {"unknown file member",
       job_with_file(R"({"path":"a.xlsx","sheetType":"序时账","mapping":"saved","sheets":"Sheet2"})"),
       "中的“files[0].sheets”不是任务文件可用的设置项"},
      {"sheet not a text",
       job_with_file(R"({"path":"a.xlsx","sheetType":"序时账","mapping":"saved","sheet":2})"),
       "中的“files[0].sheet”必须是文本"},
      {"sheet empty",
       job_with_file(R"({"path":"a.xlsx","sheetType":"序时账","mapping":"saved","sheet":""})"),
       "中的“files[0].sheet”必须是文本"},
      {"keepBlankVoucherFields not a boolean",
       job_with_file(R"({"path":"a.xlsx","sheetType":"序时账","mapping":"saved","keepBlankVoucherFields":"yes"})"),
       "中的“files[0].keepBlankVoucherFields”必须是 true 或 false"},
      {"misspelt mapping member",
       job_with_file(R"({"path":"a.xlsx","sheetType":"序时账","mapping":{"columns_name":[],"befor_num":3}})"),
       "中的“files[0].mapping.befor_num”不是任务文件可用的设置项"},
      {"unknown column member",
       job_with_file(R"({"path":"a.xlsx","sheetType":"序时账","mapping":{"columns_name":[{"title":"凭证编号","label":"必选","lable":"x"}]}})"),
       "中的“files[0].mapping.columns_name[0].lable”不是任务文件可用的设置项"},
      {"steps not a list",
       job_with_file(R"({"path":"a.xlsx","sheetType":"序时账","mapping":{"columns_name":[],"steps":{}}})"),
       "中的“files[0].mapping.steps”必须是列表"},
      {"unknown step op",
       job_with_file(R"({"path":"a.xlsx","sheetType":"序时账","mapping":{"columns_name":[],"steps":[{"op":"fill"}]}})"),
       "中的“files[0].mapping.steps[0].op”必须是 fillDown"},
      {"step field of another sheet type",
       job_with_file(R"({"path":"a.xlsx","sheetType":"序时账","mapping":{"columns_name":[],"steps":[
           {"op":"splitCodeName","column":0,"into":["核算项目编号","核算项目名称"]}]}})"),
       "中的“files[0].mapping.steps[0].into”中的“核算项目编号”不是此表类型的字段"},
      {"step field 不适用",
       job_with_file(R"({"path":"a.xlsx","sheetType":"序时账","mapping":{"columns_name":[],"steps":[
           {"op":"constant","value":"x","into":["不适用"]}]}})"),
       "中的“files[0].mapping.steps[0].into”中的“不适用”不是此表类型的字段"},
      {"step pattern RE2 refuses",
       job_with_file(R"({"path":"a.xlsx","sheetType":"序时账","mapping":{"columns_name":[],"steps":[
           {"op":"fillDown","columns":[0]},{"op":"dropRows","column":2,"pattern":"合计|(小计"}]}})"),
       "中的“files[0].mapping.steps[1].pattern”不是有效的正则表达式"},
      {"unknown direction preset",
       job_with_file(R"({"path":"a.xlsx","sheetType":"科目余额表","mapping":{"columns_name":[],"direction_preset":"小企业"}})"),
       "中的“files[0].mapping.direction_preset”必须是“firstDigit”、“enterprise”或“smallEnterprise”"},
      {"override without a prefix",
       job_with_file(R"({"path":"a.xlsx","sheetType":"科目余额表","mapping":{"columns_name":[],
           "direction_overrides":[{"prefix":"1231","direction":"贷"},{"prefix":"","direction":"借"}]}})"),
       "中的“files[0].mapping.direction_overrides[1].prefix”必须是非空的科目编号前缀"},
      {"override side not 借 or 贷",
       job_with_file(R"({"path":"a.xlsx","sheetType":"科目余额表","mapping":{"columns_name":[],
           "direction_overrides":[{"prefix":"1231","direction":"C"}]}})"),
       "中的“files[0].mapping.direction_overrides[0].direction”必须是“借”或“贷”"},
      {"file listed twice",
       job_with_file(std::string(R"({"path":"a.xlsx","sheetType":"序时账","mapping":"saved"},
                                    {"path":"./a.xlsx","sheetType":"辅助明细账","mapping":"saved"})")),
       "中的“files[1].path”与前面的文件重复"},
      {"sheet listed twice",
       job_with_file(std::string(R"({"path":"a.xlsx","sheet":"一月","sheetType":"序时账","mapping":"saved"},
                                    {"path":"a.xlsx","sheet":"一月","sheetType":"序时账","mapping":"saved"})")),
       "中的“files[1].path”与前面的文件重复"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new folder for each case, so no job file is left over from the case before.
    const testing::TempFolder folder;
    const auto path = write_job(folder, c.text);
    try {
      read_convert_job(path);
      // Reached only when the job was read without an exception. An exception of another type is
      // not caught here and fails the test by itself.
      ADD_FAILURE() << "accepted";
    } catch (const common::DisplayError& error) {
      const std::string text = error.what();
      // The message has to name the job file as well as the member, since a member's position
      // means little without its file.
      EXPECT_NE(text.find(path.string()), std::string::npos) << text;
      EXPECT_NE(text.find(c.message), std::string::npos) << text;
    }
  }
}

TEST(ConvertJob, KeepsTheStepsOfAMapping) {
  const testing::TempFolder folder;
  // The same kind of step is refused in the table above for fields that its sheet type does not
  // have; here both target fields belong to 科目余额表.
  const auto path = write_job(folder, job_with_file(R"({"path":"a.xlsx","sheetType":"科目余额表","mapping":{
      "columns_name":[],"steps":[{"op":"splitCodeName","column":0,"into":["科目编号","科目名称"]}]}})"));
  const auto job = read_convert_job(path);
  ASSERT_TRUE(job.sources[0].mapping.has_value());
  EXPECT_EQ(job.sources[0].mapping->at("steps").size(), 1u);
}

// Jobs written before presets carry neither member and read as they did;
// the members a job names are kept for the conversion.
TEST(ConvertJob, KeepsTheDirectionPresetAndOverridesOnlyWhenGiven) {
  const testing::TempFolder folder;
  const auto old_job = read_convert_job(write_job(folder, job_with_file(
      std::string(R"({"path":"a.xlsx","sheetType":"科目余额表","mapping":)") + kMapping + "}")));
  // Other members left out are filled with defaults, but these two must stay absent, so that a job
  // without them can be told from one that chooses a preset.
  EXPECT_FALSE(old_job.sources[0].mapping->contains("direction_preset"));
  EXPECT_FALSE(old_job.sources[0].mapping->contains("direction_overrides"));

  // Overwrites the same job.json; the first job has been read in full by now and is not touched.
  const auto job = read_convert_job(write_job(folder, job_with_file(R"({"path":"a.xlsx","sheetType":"科目余额表",
      "mapping":{"columns_name":[],"direction_preset":"enterprise",
                 "direction_overrides":[{"prefix":"6602","direction":"贷"}]}})")));
  EXPECT_EQ(job.sources[0].mapping->at("direction_preset"), "enterprise");
  // The list is kept just as the job gives it, prefix and side unchanged.
  EXPECT_EQ(job.sources[0].mapping->at("direction_overrides"),
            Json::parse(R"([{"prefix":"6602","direction":"贷"}])"));
}

TEST(ConvertJob, AMissingJobFileSaysSo) {
  const testing::TempFolder folder;
  // The folder exists but the file was never written, so it is the reading that fails, not the
  // JSON.
  const auto path = folder.path() / "none.json";
  EXPECT_DISPLAY_ERROR(read_convert_job(path),
                       "无法读取任务文件“" + path.string() + "”：文件不存在或没有读取权限");
}

}  // namespace
}  // namespace tabrivo::batch
