/*
 * Saves mapping templates through MappingTemplateFile and checks both what find returns and what
 * is left on disk. Each test works in its own PrivateFolder, and many use write_bytes to plant a
 * file state before calling find, save or carry_over_from. The stored JSON is keyed by workbook
 * path and then by sheet type, with a "sheets" object inside the path's entry for templates saved
 * by sheet. Refusals are compared by their full display text, so rewording a message breaks tests
 * here. The last part covers links, size limits, ownership, carrying over from another folder, and
 * readers running beside a writer.
 */
#include "templates/mapping_template_file.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <functional>
#include <thread>
#include <vector>

#include "expect_display_error.h"
#include "other_user.h"
#include "private_folder.h"
#include "templates/json_object_file.h"
#include "templates/template_texts.h"

namespace tabrivo::templates {
namespace {

using ::tabrivo::testing_support::PrivateFolder;
using ::tabrivo::testing_support::read_bytes;
using ::tabrivo::testing_support::write_bytes;

// The two sheet types serve as the key below the workbook path, so these strings appear literally
// in the expected JSON texts.
constexpr const char* kBalance = "科目余额表";
constexpr const char* kJournal = "序时账";

// Holds filled arrays, numbers including 0, empty strings and true. Its keys are not in
// alphabetical order, so the byte comparison also shows that Json keeps insertion order.
Json balance_template() {
  return Json::parse(R"({"columns_name":[{"title":"科目编号","label":"必选"},
    {"title":"科目名称","label":"有则选"}],"year":2023,"account_num":"1000",
    "account_name":"客商辅助","before_num":2,"after_num":0,"column_name":"","keywords":"",
    "borrow_direction":["借","贷"],"checkbox":true})");
}

// Complements balance_template with empty arrays, nulls and false, so that the layout test covers
// those forms as well.
Json journal_template() {
  return Json::parse(R"({"columns_name":[],"year":null,"account_num":"1000",
    "account_name":"客商辅助","before_num":null,"after_num":null,"column_name":"摘要",
    "keywords":"小计#合计","borrow_direction":[],"checkbox":false})");
}

// directory_iterator gives entries in no fixed order, so the names are sorted before being
// compared with a literal list. A shorter name sorts before one it prefixes: "tabrivo_temp.json",
// then ".bak", then ".lock".
std::vector<std::string> folder_entries(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

TEST(MappingTemplateFile, FirstLookupFindsNothingAndLeavesAnEmptyObject) {
  const PrivateFolder folder;
  const MappingTemplateFile file(folder.path());
  // The workbook path is just a lookup key here; no such workbook is created by the test.
  EXPECT_EQ(file.find("D:\\账套\\余额表.xlsx", kBalance), std::nullopt);
  // A lookup on a missing file creates it with an empty object, and the lock file stays behind
  // after the call returns.
  EXPECT_EQ(read_bytes(file.path()), "{}");
  EXPECT_EQ(folder_entries(folder.path()), (std::vector<std::string>{"tabrivo_temp.json", "tabrivo_temp.json.lock"}));
}

TEST(MappingTemplateFile, WritesTheTwoSpaceLayoutByteForByte) {
  const PrivateFolder folder;
  const MappingTemplateFile file(folder.path());
  Json first = balance_template();
  // The year differs from the final 2023, so the expected text can only match if the later save
  // really replaced this template.
  first["year"] = 2022;
  file.save("C:\\Users\\张三\\账套\\科目余额表.xlsx", kBalance, first);
  file.save("/home/audit/序时账.xlsx", kJournal, journal_template());
  // Saving again replaces the template in place.
  file.save("C:\\Users\\张三\\账套\\科目余额表.xlsx", kBalance, balance_template());

  // The comparison fixes the two-space indent, unescaped UTF-8 and the absence of a final newline.
  // The path holds single backslashes at run time; the doubled ones in this raw string are the
  // JSON escapes in the file.
  EXPECT_EQ(read_bytes(file.path()), R"({
  "C:\\Users\\张三\\账套\\科目余额表.xlsx": {
    "科目余额表": {
      "columns_name": [
        {
          "title": "科目编号",
          "label": "必选"
        },
        {
          "title": "科目名称",
          "label": "有则选"
        }
      ],
      "year": 2023,
      "account_num": "1000",
      "account_name": "客商辅助",
      "before_num": 2,
      "after_num": 0,
      "column_name": "",
      "keywords": "",
      "borrow_direction": [
        "借",
        "贷"
      ],
      "checkbox": true
    }
  },
  "/home/audit/序时账.xlsx": {
    "序时账": {
      "columns_name": [],
      "year": null,
      "account_num": "1000",
      "account_name": "客商辅助",
      "before_num": null,
      "after_num": null,
      "column_name": "摘要",
      "keywords": "小计#合计",
      "borrow_direction": [],
      "checkbox": false
    }
  }
})");
  // Reading back shows that the escaped path in the file still matches the unescaped path given to
  // find.
  EXPECT_EQ(file.find("C:\\Users\\张三\\账套\\科目余额表.xlsx", kBalance), balance_template());
}

TEST(MappingTemplateFile, ResavingKeepsTheWorkbookPlaceAmongTheKeys) {
  const PrivateFolder folder;
  const MappingTemplateFile file(folder.path());
  file.save("a.xlsx", kJournal, journal_template());
  file.save("b.xlsx", kJournal, journal_template());
  file.save("c.xlsx", kJournal, journal_template());
  Json changed = journal_template();
  changed["keywords"] = "合计";
  file.save("b.xlsx", kJournal, changed);

  const Json content = Json::parse(read_bytes(file.path()));
  std::vector<std::string> keys;
  for (const auto& [key, value] : content.items()) keys.push_back(key);
  // b.xlsx must stay second. Erasing its entry and adding it again would give a, c, b.
  EXPECT_EQ(keys, (std::vector<std::string>{"a.xlsx", "b.xlsx", "c.xlsx"}));
  EXPECT_EQ(file.find("b.xlsx", kJournal), changed);
  EXPECT_EQ(file.find("a.xlsx", kJournal), journal_template());
}

TEST(MappingTemplateFile, AnotherSheetTypeReplacesTheWholeEntry) {
  const PrivateFolder folder;
  const MappingTemplateFile file(folder.path());
  file.save("D:\\账套\\总账.xlsx", kBalance, balance_template());
  // Same path, other sheet type: the entry is replaced rather than merged, so the balance template
  // saved before is gone.
  file.save("D:\\账套\\总账.xlsx", kJournal, journal_template());

  EXPECT_EQ(file.find("D:\\账套\\总账.xlsx", kBalance), std::nullopt);
  EXPECT_EQ(file.find("D:\\账套\\总账.xlsx", kJournal), journal_template());
  const Json content = Json::parse(read_bytes(file.path()));
  // One key left under the path shows that the old type was removed from the file and not merely
  // hidden by find.
  EXPECT_EQ(content["D:\\账套\\总账.xlsx"].size(), 1U);
}

TEST(MappingTemplateFile, FindsOnlyTheExactPathAndSheetType) {
  const PrivateFolder folder;
  const MappingTemplateFile file(folder.path());
  file.save("D:\\账套\\总账.xlsx", kBalance, balance_template());

  // The exact match comes first, so that the empty results after it cannot be explained by a
  // failed save.
  EXPECT_EQ(file.find("D:\\账套\\总账.xlsx", kBalance), balance_template());
  EXPECT_EQ(file.find("E:\\备份\\总账.xlsx", kBalance), std::nullopt) << "copy in another folder";
  EXPECT_EQ(file.find("总账.xlsx", kBalance), std::nullopt) << "file name alone";
  // Keys are compared as plain strings, with no folding of case, even for a drive letter that
  // Windows treats as the same.
  EXPECT_EQ(file.find("d:\\账套\\总账.xlsx", kBalance), std::nullopt) << "other letter case";
  EXPECT_EQ(file.find("D:\\账套\\总账.xlsx", kJournal), std::nullopt) << "other sheet type";
}

// Files written before a workbook's sheets were listed one by one key a
// template by the path alone; it keeps serving the workbook's first sheet,
// and templates saved sheet by sheet sit beside it without replacing it.
TEST(MappingTemplateFile, TemplatesBySheetBesideTheOnesSavedForThePathAlone) {
  const PrivateFolder folder;
  const MappingTemplateFile file(folder.path());
  const std::string book = "/d/账套.xlsx";
  // Plants the layout keyed by path alone, path to sheet type to template. Braced pairs that begin
  // with a string become JSON objects.
  write_bytes(file.path(), Json{{book, {{kJournal, journal_template()}}}}.dump(2));
  Json second = journal_template();
  // A keyword of its own makes this template unequal to the path's, so a lookup that returned the
  // wrong one would fail.
  second["keywords"] = "乙";

  // One expected lookup. An empty sheet name asks for the path alone, and first is the answer
  // handed to find when it asks whether the sheet is the workbook's first.
  struct Lookup {
    const char* sheet;
    const char* type;
    bool first;
    std::optional<Json> expected;
  };
  const auto check = [&](std::string_view step, std::initializer_list<Lookup> lookups) {
    for (const auto& lookup : lookups) {
      SCOPED_TRACE(fmt::format("{}: {} {}", step, lookup.sheet, lookup.type));
      // The answer about the first sheet goes in as a callable, so find decides whether and when
      // to ask for it.
      const auto found = file.find(book, lookup.sheet, lookup.type, [&] { return lookup.first; });
      EXPECT_EQ(found, lookup.expected);
    }
  };
  // With nothing saved by sheet, 甲 as first sheet falls back to the path's template, while 乙 gets
  // nothing. The fallback still needs the type to match, so 甲 with the balance type finds nothing.
  check("file of an earlier version", {{"", kJournal, false, journal_template()},
                                       {"甲", kJournal, true, journal_template()},
                                       {"乙", kJournal, false, std::nullopt},
                                       {"甲", kBalance, true, std::nullopt}});

  file.save(book, "乙", kJournal, second);
  // Saving 乙 must not turn off the fallback for 甲, which has no entry of its own yet.
  check("second sheet saved", {{"乙", kJournal, false, second},
                               {"甲", kJournal, true, journal_template()},
                               {"", kJournal, false, journal_template()}});

  // The first sheet's own entry wins over the path's, whatever its type.
  file.save(book, "甲", kBalance, balance_template());
  // The path still holds a journal template at this point, yet 甲 no longer gets it: its own entry
  // has the balance type, and that is enough to stop the fallback.
  check("first sheet saved", {{"甲", kBalance, true, balance_template()},
                              {"甲", kJournal, true, std::nullopt},
                              {"乙", kJournal, false, second}});

  // A save for the path alone replaces the path's template, not its sheets.
  file.save(book, kBalance, balance_template());
  check("path alone saved again", {{"", kJournal, false, std::nullopt},
                                   {"", kBalance, false, balance_template()},
                                   {"乙", kJournal, false, second}});
  const Json content = Json::parse(read_bytes(file.path()));
  // The sheets object holds 乙 and 甲. The path's entry has two keys, "sheets" and the balance type;
  // a third would mean that the old journal template had survived the last save.
  EXPECT_EQ(content[book]["sheets"].size(), 2U);
  EXPECT_EQ(content[book].size(), 2U);
}

TEST(MappingTemplateFile, FindsNothingInFilesWithoutATemplateAndLeavesThemAlone) {
  struct Case {
    const char* why;
    std::string bytes;
  };
  // The cases cover valid JSON of the wrong kind, text that does not parse, and a right outer
  // object with a wrong entry. The array even contains a matching entry, which must not be found
  // inside it.
  const Case cases[] = {
      {"array", R"([{"a.xlsx": {"序时账": {}}}])"},
      {"number", "42"},
      {"text", R"("a.xlsx")"},
      {"null", "null"},
      {"empty", ""},
      {"cut off", "{\n  \"a.xlsx\": {\n    \"序时账\": {\n      \"columns_name\": ["},
      {"entry not an object", R"({"a.xlsx": ["序时账"]})"},
      {"not UTF-8", "{\"a.xlsx\": {\"序时账\": \"\xff\"}}"},
  };
  for (const auto& test_case : cases) {
    SCOPED_TRACE(test_case.why);
    const PrivateFolder folder;
    const MappingTemplateFile file(folder.path());
    write_bytes(file.path(), test_case.bytes);
    EXPECT_EQ(file.find("a.xlsx", kJournal), std::nullopt);
    // A lookup does not repair what it cannot use. Even the empty file stays empty, although a
    // missing file would be created as "{}".
    EXPECT_EQ(read_bytes(file.path()), test_case.bytes);
  }
}

TEST(MappingTemplateFile, ReturnsWhateverIsStoredUnderTheSheetType) {
  const PrivateFolder folder;
  const MappingTemplateFile file(folder.path());
  write_bytes(file.path(), R"({"a.xlsx": {"序时账": [1, "x"]}})");
  // find does not check the shape of the stored value, so its callers must be ready for something
  // other than a template object.
  EXPECT_EQ(file.find("a.xlsx", kJournal), Json::parse(R"([1, "x"])"));
}

TEST(MappingTemplateFile, JsonOtherThanAnObjectMakesEverySaveFail) {
  // These texts parse as JSON but are not objects, so save refuses them. Text that does not parse
  // is treated differently: it is moved aside to the backup and replaced.
  for (const std::string bytes : {"[]", "[{\"a.xlsx\": {}}]", "0", "\"x\"", "true"}) {
    SCOPED_TRACE(bytes);
    const PrivateFolder folder;
    const MappingTemplateFile file(folder.path());
    write_bytes(file.path(), bytes);
    EXPECT_DISPLAY_ERROR(
        file.save("a.xlsx", kJournal, journal_template()),
        fmt::format("保存默认设置失败：模板文件内容不是有效的设置，请修复或删除文件 {}",
                    file.path().string()));
    EXPECT_EQ(read_bytes(file.path()), bytes);
    // A refused save leaves the content where it was, so there is nothing to back up.
    EXPECT_FALSE(std::filesystem::exists(file.backup_path()));
  }
}

TEST(MappingTemplateFile, NullOrEmptyFileStartsFromAnEmptyObjectWithoutBackup) {
  // Null, no bytes and bare whitespace count as having no content to lose, so save goes ahead and
  // makes no backup, though the last two are not valid JSON.
  for (const std::string bytes : {"null", "", " \n"}) {
    SCOPED_TRACE(bytes);
    const PrivateFolder folder;
    const MappingTemplateFile file(folder.path());
    write_bytes(file.path(), bytes);
    file.save("a.xlsx", kJournal, journal_template());
    EXPECT_EQ(Json::parse(read_bytes(file.path())),
              Json::parse(R"({"a.xlsx": {"序时账": )" + journal_template().dump() + "}}"));
    EXPECT_FALSE(std::filesystem::exists(file.backup_path()));
  }
}

TEST(MappingTemplateFile, KeepsAFileThatIsNotJsonAsBackupBeforeReplacingIt) {
  const PrivateFolder folder;
  const MappingTemplateFile file(folder.path());
  const std::string cut_off =
      "{\n  \"C:\\\\旧\\\\a.xlsx\": {\n    \"序时账\": {\n      \"columns_name\": [";
  write_bytes(file.path(), cut_off);
  // There is a single backup place. The older backup planted here must give way to the content
  // being replaced now.
  write_bytes(file.backup_path(), "an older backup");

  file.save("b.xlsx", kBalance, balance_template());

  EXPECT_EQ(read_bytes(file.backup_path()), cut_off);
  const Json content = Json::parse(read_bytes(file.path()));
  EXPECT_EQ(content, Json::parse(R"({"b.xlsx": {"科目余额表": )" + balance_template().dump() + "}}"));
  // The exact listing also shows that save leaves no working file behind besides the backup and
  // the lock.
  EXPECT_EQ(folder_entries(folder.path()),
            (std::vector<std::string>{"tabrivo_temp.json", "tabrivo_temp.json.bak",
                                      "tabrivo_temp.json.lock"}));
}

TEST(MappingTemplateFile, SaveFailsWithoutHarmWhenTheFileCannotBeUsed) {
  const PrivateFolder folder;

  // A missing folder is not created: find reports nothing, save fails, and the listing at the end
  // of the test has no "absent" in it.
  const MappingTemplateFile in_missing_folder(folder.path() / "absent");
  EXPECT_EQ(in_missing_folder.find("a.xlsx", kJournal), std::nullopt);
  EXPECT_DISPLAY_ERROR(
      in_missing_folder.save("a.xlsx", kJournal, journal_template()),
      "保存默认设置失败：无法写入模板文件 " + in_missing_folder.path().string());

  // A folder where the file should be is refused.
  const MappingTemplateFile blocked(folder.path());
  std::filesystem::create_directory(blocked.path());
  write_bytes(blocked.path() / "keep", "x");
  // The same obstacle is an empty result for find but an error for save, since a save that did
  // nothing would lose the user's template.
  EXPECT_EQ(blocked.find("a.xlsx", kJournal), std::nullopt);
  EXPECT_DISPLAY_ERROR(blocked.save("a.xlsx", kJournal, journal_template()),
                       "保存默认设置失败：已拒绝使用 " + blocked.path().string() +
                           "：它不是普通文件");
  EXPECT_EQ(read_bytes(blocked.path() / "keep"), "x");
  EXPECT_EQ(folder_entries(folder.path()), (std::vector<std::string>{"tabrivo_temp.json", "tabrivo_temp.json.lock"}));
}

TEST(MappingTemplateFile, ConcurrentSavesKeepEveryEntry) {
  const PrivateFolder folder;
  constexpr int kThreads = 8;
  constexpr int kSavesPerThread = 10;
  std::vector<std::thread> threads;
  for (int thread_index = 0; thread_index < kThreads; ++thread_index) {
    // The index is captured by value because the loop changes it while threads run. Since each
    // thread has its own file object, the protection has to work across objects; a mutex held as a
    // member would not do. An exception leaving this lambda would end the test program.
    threads.emplace_back([&folder, thread_index] {
      // A file object of its own, as each command call makes one.
      const MappingTemplateFile file(folder.path());
      for (int save_index = 0; save_index < kSavesPerThread; ++save_index) {
        file.save(fmt::format("线程{}\\文件{}.xlsx", thread_index, save_index), kJournal,
                  journal_template());
      }
    });
  }
  for (auto& thread : threads) thread.join();

  const Json content = Json::parse(read_bytes(MappingTemplateFile(folder.path()).path()));
  // Expects 8 * 10 = 80 keys. Each save reads, changes and rewrites the whole file, so two
  // overlapping saves without a lock would drop an entry and lower the count.
  EXPECT_EQ(content.size(), static_cast<std::size_t>(kThreads * kSavesPerThread));
  for (int thread_index = 0; thread_index < kThreads; ++thread_index) {
    for (int save_index = 0; save_index < kSavesPerThread; ++save_index) {
      EXPECT_TRUE(content.contains(fmt::format("线程{}\\文件{}.xlsx", thread_index, save_index)));
    }
  }
  EXPECT_EQ(folder_entries(folder.path()), (std::vector<std::string>{"tabrivo_temp.json", "tabrivo_temp.json.lock"}));
}

TEST(MappingTemplateFile, TwoProcessesSavingAtOnceKeepEveryEntry) {
  const PrivateFolder folder;
  constexpr int kProcesses = 2;
  constexpr int kSavesPerProcess = 60;
  std::vector<pid_t> children;
  for (int process = 0; process < kProcesses; ++process) {
    // Forked children share no memory after this point, so a mutex inside the process could not
    // order their saves; the order has to come from something both processes see.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      const MappingTemplateFile file(folder.path());
      int failures = 0;
      for (int save_index = 0; save_index < kSavesPerProcess; ++save_index) {
        // Failures are counted instead of thrown on, so that no exception unwinds into the test
        // framework inside the child.
        try {
          file.save(fmt::format("进程{}\\文件{}.xlsx", process, save_index), kJournal,
                    journal_template());
        } catch (...) {
          ++failures;
        }
      }
      // Ends the child at once, without destructors or exit handlers. Returning instead would let
      // a second copy of the test run on and clean up the folder that the parent still uses.
      std::_Exit(failures == 0 ? 0 : 1);
    }
    children.push_back(child);
  }
  for (const pid_t child : children) {
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // WEXITSTATUS has a meaning only after a normal exit, so WIFEXITED is tested first; a child
    // killed by a signal fails here too.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a save failed";
  }
  const Json content = Json::parse(read_bytes(MappingTemplateFile(folder.path()).path()));
  // 2 * 60 = 120 keys, one for each save in either process.
  EXPECT_EQ(content.size(), static_cast<std::size_t>(kProcesses * kSavesPerProcess));
}

TEST(MappingTemplateFile, ALinkInPlaceOfTheFileIsNeitherReadNorCopied) {
  const PrivateFolder folder;
  const auto victim = folder.path() / "someone_elses_private_file";
  // The text is deliberately not JSON. Save copies such content to the backup, so following the
  // link would put this text into the .bak file.
  write_bytes(victim, "not json, but private");
  const MappingTemplateFile file(folder.path());
  std::filesystem::create_symlink(victim, file.path());

  EXPECT_EQ(file.find("a.xlsx", kJournal), std::nullopt);
  EXPECT_DISPLAY_ERROR(file.save("a.xlsx", kJournal, journal_template()),
                       "保存默认设置失败：已拒绝使用 " + file.path().string() + "：它是符号链接");
  EXPECT_FALSE(std::filesystem::exists(file.backup_path())) << "the link's target was copied";
  EXPECT_EQ(read_bytes(victim), "not json, but private");

  // A link where the backup goes is replaced, not written through.
  std::filesystem::remove(file.path());
  // The remove call before this took away the link and not its target, so this write makes a
  // regular file and leaves victim as it was.
  write_bytes(file.path(), "not json");
  std::filesystem::create_symlink(victim, file.backup_path());
  file.save("a.xlsx", kJournal, journal_template());
  // Writing the backup through the link would have overwritten victim, so the link must be gone
  // and the backup must be a file of its own.
  EXPECT_FALSE(std::filesystem::is_symlink(file.backup_path()));
  EXPECT_EQ(read_bytes(file.backup_path()), "not json");
  EXPECT_EQ(read_bytes(victim), "not json, but private");
}

// A file far larger than any mapping file is named, on lookup and on save,
// and never parsed (that would take many times its size in memory).
TEST(MappingTemplateFile, AFileLargerThanAnyMappingFileIsNamedAndNotRead) {
  const PrivateFolder folder;
  const MappingTemplateFile file(folder.path());
  write_bytes(file.path(), "{}");
  // One byte over the limit is enough to be refused. Growing the file this way adds zero bytes
  // without writing 16 MiB.
  std::filesystem::resize_file(file.path(), templates::kMaxJsonObjectFileBytes + 1);  // sparse
  const std::string message = "文件 " + file.path().string() + " 过大（超过 16 MiB），不是本程序保存的设置文件，已停止读取。请删除或移走它后重试";
  // Unlike other unusable files, an oversized one makes find raise an error rather than return
  // nothing, and save gives the same text without its usual prefix.
  EXPECT_DISPLAY_ERROR(file.find("a.xlsx", kJournal), message);
  EXPECT_DISPLAY_ERROR(file.save("a.xlsx", kJournal, journal_template()), message);
  EXPECT_EQ(std::filesystem::file_size(file.path()), templates::kMaxJsonObjectFileBytes + 1);
  // At the limit it is read as before.
  std::filesystem::resize_file(file.path(), 2);
  // The limit itself is allowed. The file is now "{}" followed by zero bytes, so an empty result
  // without an error shows that the size check let it through.
  std::filesystem::resize_file(file.path(), templates::kMaxJsonObjectFileBytes);
  EXPECT_EQ(file.find("a.xlsx", kJournal), std::nullopt);
}

TEST(MappingTemplateFile, AnotherUsersFileIsRefused) {
  // Giving a file to another user needs root, so the test is skipped for ordinary accounts.
  TABRIVO_SKIP_UNLESS_ROOT();
  const PrivateFolder folder;
  const MappingTemplateFile file(folder.path());
  // The content is a valid empty object, which leaves the owner as the only ground for refusal.
  write_bytes(file.path(), "{}");
  testing_support::give_to_another_user(file.path());
  EXPECT_DISPLAY_ERROR(file.save("a.xlsx", kJournal, journal_template()),
                       "保存默认设置失败：已拒绝使用 " + file.path().string() + "：它属于其他用户");
}

TEST(MappingTemplateFile, TemplatesOfTheSharedTemporaryFolderAreCarriedOverOnce) {
  const PrivateFolder legacy;
  const PrivateFolder data;
  const MappingTemplateFile old_file(legacy.path());
  old_file.save("old.xlsx", kJournal, journal_template());

  const MappingTemplateFile file(data.path());
  // True means that the templates were taken over; the lookup after it confirms that they are
  // readable from the new folder.
  EXPECT_TRUE(file.carry_over_from(legacy.path()));
  EXPECT_EQ(file.find("old.xlsx", kJournal), journal_template());

  file.save("new.xlsx", kBalance, balance_template());
  // This entry is added to the old folder after the first carry-over, so a second one would either
  // bring it in or wipe out new.xlsx. The checks below rule out both.
  old_file.save("later.xlsx", kJournal, journal_template());
  EXPECT_FALSE(file.carry_over_from(legacy.path())) << "carried over twice";
  EXPECT_EQ(file.find("later.xlsx", kJournal), std::nullopt);
  EXPECT_EQ(file.find("new.xlsx", kBalance), balance_template());
}

TEST(MappingTemplateFile, NothingUnsafeOrBrokenIsCarriedOver) {
  const PrivateFolder legacy;
  const auto victim = legacy.path() / "victim.json";
  // The link's target is a valid JSON object, so this case can be refused only for being a link
  // and not for its content.
  write_bytes(victim, R"({"planted.xlsx":{}})");
  struct Case {
    std::string name;
    std::function<void(const std::filesystem::path&)> plant;
  };
  const Case cases[] = {
      {"link", [&](const auto& path) { std::filesystem::create_symlink(victim, path); }},
      {"not json", [](const auto& path) { write_bytes(path, "{oops"); }},
      {"an array", [](const auto& path) { write_bytes(path, "[1]"); }},
  };
  for (const Case& c : cases) {
    const auto old_path = legacy.path() / "tabrivo_temp.json";
    // Clears what the previous case planted; on the first pass there is nothing to remove, which
    // is not an error. For the link, victim itself stays.
    std::filesystem::remove(old_path);
    c.plant(old_path);
    // A new target folder for each case keeps a file left by one case from affecting the next.
    const PrivateFolder data;
    const MappingTemplateFile file(data.path());
    EXPECT_FALSE(file.carry_over_from(legacy.path())) << c.name;
    // A refusal must leave no target file at all, not even an empty object.
    EXPECT_FALSE(std::filesystem::exists(file.path())) << c.name;
  }
}

TEST(MappingTemplateFile, LookupsDuringSavesNeverSeeAPartialFile) {
  const PrivateFolder folder;
  const MappingTemplateFile file(folder.path());
  file.save("keep.xlsx", kJournal, journal_template());

  // Large and small templates in turn, so the file grows and shrinks and a
  // write in place would be seen half done.
  Json large = journal_template();
  // 3000 columns make this template far longer than the balance template, which widens the time in
  // which a half-written file could be seen.
  for (int column = 0; column < 3000; ++column) {
    large["columns_name"].push_back({{"title", fmt::format("列{}", column)}, {"label", "有则选"}});
  }
  std::atomic<bool> saving{true};
  std::atomic<int> lookups{0};
  std::atomic<int> misses{0};
  std::vector<std::thread> readers;
  for (int reader = 0; reader < 2; ++reader) {
    readers.emplace_back([&] {
      while (saving) {
        // A partial file would not parse, find would return nothing, and the comparison would
        // count a miss. The entry for keep.xlsx is not changed during the test, so any difference
        // is an error.
        if (file.find("keep.xlsx", kJournal) != journal_template()) ++misses;
        ++lookups;
      }
    });
  }
  // Even indexes write the large template and odd ones the small, so the file grows and shrinks 15
  // times each.
  for (int save_index = 0; save_index < 30; ++save_index) {
    file.save("other.xlsx", kBalance, save_index % 2 == 0 ? large : balance_template());
  }
  // The readers loop until this is false, so it must be set before the joins or they would wait
  // forever.
  saving = false;
  for (auto& reader : readers) reader.join();

  // Without at least one lookup, zero misses would prove nothing.
  EXPECT_GT(lookups.load(), 0);
  EXPECT_EQ(misses.load(), 0);
}

}  // namespace
}  // namespace tabrivo::templates
