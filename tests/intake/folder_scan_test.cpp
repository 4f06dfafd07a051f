#include "intake/folder_scan.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "intake/workbook.h"
#include "temp_folder.h"
#include "xls_builder.h"
#include "xlsx_builder.h"

namespace tabrivo::intake {
namespace {

namespace fs = std::filesystem;

void write_file(const fs::path& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::vector<std::uint8_t> xlsx_with(std::vector<std::string> sheets) {
  testing::XlsxBuilder builder;
  for (auto& name : sheets) builder.sheet(name, "");
  return builder.build();
}

std::vector<std::uint8_t> xls_with(std::u16string sheet) {
  return testing::compound_file(u"Workbook", testing::biff_workbook_stream({}, {{sheet, {}}})).bytes;
}

std::vector<std::string> names_of(const ScanResult& result) {
  std::vector<std::string> names;
  for (const auto& file : result.files) names.push_back(fs::path(file.file_path).filename().string());
  std::sort(names.begin(), names.end());  // listing order is the file system's
  return names;
}

TEST(FolderScan, ListsWorkbooksAndCsvInAnyLetterCaseByContent) {
  const testing::TempFolder folder;
  write_file(folder.path() / "Book1.xlsx", xlsx_with({"Sheet2", "Sheet1"}));
  write_file(folder.path() / "Book2.xls", xls_with(u"凭证"));
  write_file(folder.path() / "BOOK3.XLSX", xlsx_with({"大写"}));
  write_file(folder.path() / "Book4.Xls", xlsx_with({"包"}));  // a package under the legacy name
  write_file(folder.path() / "余额.CSV", {'a', ',', 'b', '\n'});
  write_file(folder.path() / "notes.txt", {'x'});
  write_file(folder.path() / "Book5.xlsx.bak", {'x'});
  fs::create_directory(folder.path() / "Data.xlsx");
  write_file(folder.path() / "Empty.xlsx", xlsx_with({}));

  const ScanResult result = scan_folder(folder.path().string());
  ASSERT_TRUE(result.failure.empty());
  EXPECT_EQ(names_of(result),
            (std::vector<std::string>{"BOOK3.XLSX", "Book1.xlsx", "Book2.xls", "Book4.Xls", "余额.CSV"}));
  const std::map<std::string, std::string> first_sheets = {{"BOOK3.XLSX", "大写"}, {"Book1.xlsx", "Sheet2"},
                                                           {"Book2.xls", "凭证"}, {"Book4.Xls", "包"},
                                                           {"余额.CSV", "余额"}};
  for (const auto& file : result.files) {
    EXPECT_EQ(fs::path(file.file_path).parent_path(), folder.path());
    EXPECT_EQ(file.sheet_name, first_sheets.at(fs::path(file.file_path).filename().string()));
    EXPECT_EQ(file.sheet_type, "");
    EXPECT_EQ(file.reason, "");
  }
}

TEST(FolderScan, AFileThatDoesNotOpenIsListedWithItsReasonBesideTheOthers) {
  const testing::TempFolder folder;
  write_file(folder.path() / "good.xlsx", xlsx_with({"Sheet1"}));
  write_file(folder.path() / "broken.xls", {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1, 1, 2});
  write_file(folder.path() / "picture.xlsx", {0x89, 'P', 'N', 'G', 0, 0, 0, 0});
  write_file(folder.path() / "huge.xlsx", xlsx_with({"Sheet1"}));
  fs::resize_file(folder.path() / "huge.xlsx", kMaxWorkbookFileBytes + 1);  // sparse: costs no disk
  write_file(folder.path() / "locked.xlsx", xlsx_with({"Sheet1"}));
  fs::permissions(folder.path() / "locked.xlsx", fs::perms::none);
  const bool permissions_apply = !std::ifstream(folder.path() / "locked.xlsx");  // root reads anything

  const ScanResult result = scan_folder(folder.path().string());
  ASSERT_TRUE(result.failure.empty());
  std::map<std::string, std::string> reasons;
  for (const auto& file : result.files) reasons[fs::path(file.file_path).filename().string()] = file.reason;
  EXPECT_EQ(reasons["good.xlsx"], "");
  EXPECT_EQ(reasons["broken.xls"], "broken.xls 无法打开：文件已损坏。");
  EXPECT_EQ(reasons["picture.xlsx"], "picture.xlsx 无法打开：不是Excel工作簿。");
  EXPECT_EQ(reasons["huge.xlsx"], "huge.xlsx 无法打开：文件过大。");
  if (permissions_apply) {
    EXPECT_EQ(reasons["locked.xlsx"], "locked.xlsx 无法打开：没有读取权限。");
  }
  fs::permissions(folder.path() / "locked.xlsx", fs::perms::owner_all);

  const Json reply = scan_reply(result);
  for (const auto& record : reply[1]) {
    // Readable files keep exactly the three members; the others add the reason.
    EXPECT_EQ(record.contains("reason"), record["sheet_name"] == "") << record.dump();
  }
}

TEST(FolderScan, ReadsOnlyWhatNamesTheSheets) {
  const testing::TempFolder folder;
  // Damage in the sheet data or the shared strings shows only when a sheet is read.
  write_file(folder.path() / "sheet.xlsx",
             testing::XlsxBuilder().sheet("账", R"(<row r="1"><c r="A1" t="s"><v>9</v></c></row>)").build());
  testing::Bytes sst;
  testing::put_u32(sst, 1);
  testing::put_u32(sst, 5);  // five strings promised, none present
  write_file(folder.path() / "strings.xls",
             testing::compound_file(u"Workbook", testing::biff_workbook_stream(testing::biff_record(0x00FC, sst),
                                                                               {{u"凭证", {}}}))
                 .bytes);
  const ScanResult result = scan_folder(folder.path().string());
  ASSERT_EQ(result.files.size(), 2U);
  for (const auto& file : result.files) EXPECT_EQ(file.reason, "") << file.file_path;
}

TEST(FolderScan, OwnerFilesAreNeverListedAndStopTheScanNamingTheOpenWorkbook) {
  struct Case {
    std::vector<std::string> files;
    std::string failure;  // empty: the scan succeeds
    std::vector<std::string> listed;
  };
  const Case cases[] = {
      {{"账套.xlsx", "~$账套.xlsx"}, "账套.xlsx 正在被其他程序打开，请保存并关闭后重试。", {}},
      {{"账套.xlsx", ".~lock.账套.xlsx#"}, "账套.xlsx 正在被其他程序打开，请保存并关闭后重试。", {}},
      // Excel drops the first two characters of a long name.
      {{"2023年序时账.xlsx", "~$23年序时账.xlsx"}, "2023年序时账.xlsx 正在被其他程序打开，请保存并关闭后重试。", {}},
      // An owner file left behind without its workbook blocks nothing.
      {{"a.xlsx", "~$gone.xlsx", ".~lock.gone.xls#"}, "", {"a.xlsx"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.files.front());
    const testing::TempFolder folder;
    for (const auto& name : c.files) {
      write_file(folder.path() / fs::path(name),
                 is_owner_file(name) ? std::vector<std::uint8_t>(165, 0x20) : xlsx_with({"Sheet1"}));
    }
    const ScanResult result = scan_folder(folder.path().string());
    EXPECT_EQ(result.failure, c.failure);
    EXPECT_EQ(names_of(result), c.listed);
    if (!c.failure.empty()) {
      EXPECT_EQ(scan_reply(result).dump(), Json::array({201, Json::array(), c.failure}).dump());
    }
  }
}

TEST(FolderScan, UnlistableOrEmptyFoldersGiveAnEmptyList) {
  const testing::TempFolder folder;
  write_file(folder.path() / "file.xlsx", xlsx_with({"Sheet1"}));
  for (const fs::path& path : {folder.path() / "missing", folder.path() / "file.xlsx"}) {
    SCOPED_TRACE(path.string());
    EXPECT_EQ(scan_reply(scan_folder(path.string())).dump(), R"([200,[],""])");
  }
  const testing::TempFolder empty;
  EXPECT_EQ(scan_reply(scan_folder(empty.path().string())).dump(), R"([200,[],""])");
}

TEST(FolderScan, ReplyListsRecordsWithMembersInOrder) {
  const ScanResult result{"", {{"/d/a.xlsx", "Sheet1", "", ""}, {"/d/b.xls", "", "", "b.xls 无法打开：文件已损坏。"}}};
  EXPECT_EQ(scan_reply(result).dump(),
            R"([200,[{"file_path":"/d/a.xlsx","sheet_name":"Sheet1","sheet_type":""},)"
            R"({"file_path":"/d/b.xls","sheet_name":"","sheet_type":"","reason":"b.xls 无法打开：文件已损坏。"}],""])");
}

}  // namespace
}  // namespace tabrivo::intake
