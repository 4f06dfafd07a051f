#include "intake/folder_scan.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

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

TEST(FolderScan, KeepsExactExtensionsOfRegularFilesOnly) {
  const testing::TempFolder folder;
  write_file(folder.path() / "Book1.xlsx", xlsx_with({"Sheet2", "Sheet1"}));
  write_file(folder.path() / "Book2.xls", xls_with(u"凭证"));
  write_file(folder.path() / "notes.txt", {'x'});
  write_file(folder.path() / "BOOK3.XLSX", {'x'});
  write_file(folder.path() / "Book4.xlsx.bak", {'x'});
  fs::create_directory(folder.path() / "Data.xlsx");
  write_file(folder.path() / "Empty.xlsx", xlsx_with({}));

  const ScanResult result = scan_folder(folder.path().string());
  ASSERT_TRUE(result.ok);
  EXPECT_EQ(names_of(result), (std::vector<std::string>{"Book1.xlsx", "Book2.xls"}));
  for (const auto& file : result.files) {
    EXPECT_EQ(fs::path(file.file_path).parent_path(), folder.path());
    EXPECT_EQ(file.sheet_name, file.file_path.ends_with(".xlsx") ? "Sheet2" : "凭证");
    EXPECT_EQ(file.sheet_type, "");
  }
}

TEST(FolderScan, AnOwnerFileFailsTheWholeScan) {
  const testing::TempFolder folder;
  write_file(folder.path() / "Book1.xlsx", xlsx_with({"Sheet1"}));
  write_file(folder.path() / "~$Book1.xlsx", std::vector<std::uint8_t>(165, 0x20));
  const ScanResult result = scan_folder(folder.path().string());
  EXPECT_FALSE(result.ok);
  EXPECT_TRUE(result.files.empty());
  EXPECT_EQ(scan_reply(result).dump(), R"([201,[],"该文件夹下有excel文件处于打开状态,请关闭后重试."])");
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
  const ScanResult result{true, {{"/d/a.xlsx", "Sheet1", ""}}};
  EXPECT_EQ(scan_reply(result).dump(),
            R"([200,[{"file_path":"/d/a.xlsx","sheet_name":"Sheet1","sheet_type":""}],""])");
}

}  // namespace
}  // namespace tabrivo::intake
