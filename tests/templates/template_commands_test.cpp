// get_config and save_config end to end: JSON Lines through the script
// runner, the command table and the template file in the temporary folder.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <sstream>

#include "app/command_table.h"
#include "app/commands/commands.h"
#include "app/script_runner.h"
#include "app/task_runtime.h"
#include "data_home.h"
#include "private_folder.h"
#include "store/conversion_store.h"

namespace tabrivo::app {
namespace {

using testing_support::read_bytes;
using testing_support::write_bytes;

// The commands keep the template file in a private data folder of the test.
class TemplateCommands : public ::testing::Test {
 protected:
  // The table starts without the commands, so they are registered before a test can run a script.
  // The members are already constructed when this body runs.
  TemplateCommands() { register_all_commands(table_); }

  // Runs the script lines against the fixture's table and returns the reply lines as one text. The
  // status must be 0 even when commands are rejected, because a rejection is an ordinary output
  // line and does not fail the script.
  std::string run(const std::string& script) {
    std::istringstream input(script);
    std::ostringstream output;
    std::ostringstream errors;
    EXPECT_EQ(run_script(input, output, errors, table_), 0) << errors.str();
    return output.str();
  }

  // Only names the path. Tests that place the file by hand create its folder first.
  std::filesystem::path template_file() const { return folder_.data_folder() / "tabrivo_temp.json"; }

  testing_support::ScopedDataHome folder_;
  TaskRuntime tasks_{2};
  store::ConversionStore store_;
  // Built from tasks_ and store_, so it must stay declared after them: members are constructed in
  // this order and destroyed in reverse.
  CommandTable table_{tasks_, store_};
};

// One script line without its line break, which the callers add. The doubled backslashes stay
// doubled in the raw string and become single ones when the JSON is parsed.
constexpr const char* kSaveBalance =
    R"({"command":"save_config","args":{"fileName":"C:\\账套\\余额表.xlsx","sheetName":"科目余额表",)"
    R"("columns":[{"background":"#efefef","dataKey":0,"title":"科目编号","label":"必选","width":160,"padding":0},)"
    R"({"background":"#efefef","dataKey":1,"title":"不适用","label":"其他","width":160}],)"
    R"("clearing":{"year":2022,"account_num":"1000","account_name":"客商辅助","before_num":0,)"
    R"("after_num":null,"column_name":"","keywords":""},)"
    R"("borrowing":[{"first_num":"1","borrowing":"借"},{"first_num":"2","borrowing":"贷"}],"checkbox":true}})";

// The template that the save above must produce: the columns keep title and label, the clearing
// members move to the top level and the direction rows shrink to a list. It is also compared as
// reply text, so the key order matters.
constexpr const char* kBalanceTemplate =
    R"({"columns_name":[{"title":"科目编号","label":"必选"},{"title":"不适用","label":"其他"}],)"
    R"("year":2022,"account_num":"1000","account_name":"客商辅助","before_num":0,"after_num":null,)"
    R"("column_name":"","keywords":"","borrow_direction":["借","贷"],"checkbox":true})";

// The first lookup finds nothing and replies 201 with null; after the save the same lookup replies
// 200 with the template. Another sheet type, or the same file name on another drive, still gives
// 201, so both the full path and the sheet type belong to the key.
TEST_F(TemplateCommands, SaveThenGetRoundTripsThroughTheScriptRunner) {
  const std::string output = run(
      std::string(R"({"command":"get_config","args":{"filePath":"C:\\账套\\余额表.xlsx","sheetType":"科目余额表"}})") +
      "\n" + kSaveBalance + "\n" +
      R"({"command":"get_config","args":{"filePath":"C:\\账套\\余额表.xlsx","sheetType":"科目余额表"}})" "\n"
      R"({"command":"get_config","args":{"filePath":"C:\\账套\\余额表.xlsx","sheetType":"序时账"}})" "\n"
      R"({"command":"get_config","args":{"filePath":"D:\\账套\\余额表.xlsx","sheetType":"科目余额表"}})" "\n");

  EXPECT_EQ(output,
            std::string(R"({"command":"get_config","reply":[201,null]})") + "\n" +
                R"({"command":"save_config","reply":null})" + "\n" +
                R"({"command":"get_config","reply":[200,)" + kBalanceTemplate + "]}\n" +
                R"({"command":"get_config","reply":[201,null]})" + "\n" +
                R"({"command":"get_config","reply":[201,null]})" + "\n");
  // Parsed before comparing, so the nesting of path, sheet type and template is fixed but the
  // file's whitespace is not.
  EXPECT_EQ(Json::parse(read_bytes(template_file())),
            Json::parse(std::string(R"({"C:\\账套\\余额表.xlsx":{"科目余额表":)") +
                        kBalanceTemplate + "}}"));
}

// A template saved for the path alone by an earlier version serves the
// workbook's first sheet (found by opening the workbook), not its others; a
// save naming the sheet keeps it apart.
TEST_F(TemplateCommands, TheSheetNameKeysTemplatesAndAnOldPathTemplateServesTheFirstSheet) {
  // The file has to exist, since its first sheet is looked up. For this CSV file the sheet name is
  // the file name without its extension, 余额表.
  const std::filesystem::path workbook = folder_.path() / "余额表.csv";
  write_bytes(workbook, "科目编号,科目名称\n1001,现金\n");
  const Json path = workbook.string();
  std::filesystem::create_directory(template_file().parent_path());
  ::chmod(template_file().parent_path().c_str(), 0700);
  // The older layout puts the sheet type directly under the path, with no sheet name. dump()
  // supplies the path quoted and escaped, so it can be joined into JSON text.
  write_bytes(template_file(), std::string(R"({)") + path.dump() + R"(:{"科目余额表":)" + kBalanceTemplate + "}}");
  const auto get = [&](std::string_view sheet) {
    return std::string(R"({"command":"get_config","args":{"filePath":)") + path.dump() +
           R"(,"sheetType":"科目余额表","sheet":")" + std::string(sheet) + "\"}}\n";
  };
  std::string save = kSaveBalance;
  // Swaps the file name for the real path and adds a sheet member right behind it. The searched
  // text must match kSaveBalance exactly, otherwise find returns npos and replace throws.
  save.replace(save.find(R"("C:\\账套\\余额表.xlsx")"), std::string_view(R"("C:\\账套\\余额表.xlsx")").size(),
               path.dump() + R"(,"sheet":"其他")");
  // The order carries the test: the first sheet finds the old template, the other sheet finds
  // none, and only after the save does the other sheet find its own.
  const std::string output = run(get("余额表") + get("其他") + save + "\n" + get("其他"));

  const std::string found = std::string(R"({"command":"get_config","reply":[200,)") + kBalanceTemplate + "]}\n";
  EXPECT_EQ(output, found + R"({"command":"get_config","reply":[201,null]})" "\n"
                        R"({"command":"save_config","reply":null})" "\n" + found);
  const Json content = Json::parse(read_bytes(template_file()));
  // A save with a sheet name goes under "sheets", then the sheet name and the sheet type. The old
  // entry stays beside it, so the first sheet keeps its template.
  EXPECT_EQ(content[path.get<std::string>()]["sheets"]["其他"]["科目余额表"], Json::parse(kBalanceTemplate));
  EXPECT_EQ(content[path.get<std::string>()]["科目余额表"], Json::parse(kBalanceTemplate));
}

TEST_F(TemplateCommands, TemplatesOfTheTemporaryFolderAreCarriedOverIntoTheDataFolder) {
  // Nothing is written to the data folder here, so the file found there at the end shows that a
  // lookup alone carries the templates over.
  write_bytes(folder_.path() / "tmp" / "tabrivo_temp.json",
              std::string(R"({"C:\\账套\\余额表.xlsx":{"科目余额表":)") + kBalanceTemplate + "}}");
  const std::string output = run(
      R"({"command":"get_config","args":{"filePath":"C:\\账套\\余额表.xlsx","sheetType":"科目余额表"}})" "\n");
  EXPECT_EQ(output, std::string(R"({"command":"get_config","reply":[200,)") + kBalanceTemplate + "]}\n");
  EXPECT_TRUE(std::filesystem::exists(template_file()));
}

TEST_F(TemplateCommands, RejectsBadSavesAndKeepsTheFile) {
  std::filesystem::create_directory(template_file().parent_path());
  ::chmod(template_file().parent_path().c_str(), 0700);
  // Valid JSON but not an object, so a save must refuse it instead of replacing what is there.
  write_bytes(template_file(), "[]");
  // The only fault is dataKey written as 0.0, which is not an integer. The absent year and counts
  // are allowed.
  const std::string bad_records =
      R"({"command":"save_config","args":{"fileName":"a.xlsx","sheetName":"序时账",)"
      R"("columns":[{"background":"","dataKey":0.0,"title":"科目编号","label":"必选","width":160}],)"
      R"("clearing":{"account_num":"","account_name":"","column_name":"","keywords":""},)"
      R"("borrowing":[],"checkbox":false}})";
  // A rejected command does not stop the script, so all five lines get a reply.
  const std::string output = run(
      std::string(kSaveBalance) + "\n" + bad_records + "\n" +
      R"({"command":"save_config","args":{"fileName":"a.xlsx","sheetName":"序时账","columns":[],)"
      R"("clearing":{},"borrowing":[]}})" "\n"
      R"({"command":"get_config","args":{"filePath":"a.xlsx"}})" "\n"
      R"({"command":"get_config","args":{"filePath":"a.xlsx","sheetType":"序时账"}})" "\n");

  // The second save meets both bad records and a bad file but reports the records, so these are
  // checked before the file content. The last lookup treats the same bad file as holding no
  // template and replies 201.
  EXPECT_EQ(output,
            R"({"command":"save_config","rejected":"保存默认设置失败：模板文件内容不是有效的设置，请修复或删除文件 )" +
                template_file().string() + "\"}\n" +
                R"({"command":"save_config","rejected":"保存默认设置失败：列设置或参数设置的格式不正确"})" "\n"
                R"({"command":"save_config","rejected":"command save_config: missing argument checkbox"})" "\n"
                R"({"command":"get_config","rejected":"command get_config: missing argument sheetType"})" "\n"
                R"({"command":"get_config","reply":[201,null]})" "\n");
  EXPECT_EQ(read_bytes(template_file()), "[]");
}

}  // namespace
}  // namespace tabrivo::app
