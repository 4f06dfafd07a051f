/*
 * Runs scan_folder on real temporary folders and checks the records it returns and the JSON array
 * scan_reply makes of them. The helpers build workbook bytes in memory, write_file puts them under
 * a chosen name, and the scan then reads them from disk like a user's files. A result carries
 * either a folder-wide failure text or one record per listed sheet, and a file that cannot be
 * opened gives a record with a reason instead of a sheet name. The tests compare sorted names or
 * maps keyed by file name where the order of the file system's listing could matter.
 */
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

// Binary mode keeps the bytes as built, with no line end translation. The stream closes when the
// function returns, so the content is on disk before a scan starts.
void write_file(const fs::path& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// The sheets are added in the order given, with no rows, so none of them holds data. An empty list
// builds a package without any sheet.
std::vector<std::uint8_t> xlsx_with(std::vector<std::string> sheets) {
  testing::XlsxBuilder builder;
  for (auto& name : sheets) builder.sheet(name, "");
  return builder.build();
}

// A compound file with a single "Workbook" stream, no extra global records and one sheet without
// cells.
std::vector<std::uint8_t> xls_with(std::u16string sheet) {
  return testing::compound_file(u"Workbook", testing::biff_workbook_stream({}, {{sheet, {}}})).bytes;
}

// Keeps one entry per record, so a file listed with two sheets would appear twice. The sort goes
// by bytes: "BOOK3" comes before "Book1" because 'O' is smaller than 'o', and a Chinese name comes
// after the ASCII ones.
std::vector<std::string> names_of(const ScanResult& result) {
  std::vector<std::string> names;
  for (const auto& file : result.files) names.push_back(fs::path(file.file_path).filename().string());
  std::sort(names.begin(), names.end());  // listing order is the file system's
  return names;
}

// Five of the nine entries are listed. The extension admits a file whatever its letter case, but
// the content picks the reader, so a package named .Xls still gives its sheet. The text file, the
// .bak file, the directory and the workbook without sheets give no record at all, not even one
// with a reason.
TEST(FolderScan, ListsWorkbooksAndCsvInAnyLetterCaseByContent) {
  const testing::TempFolder folder;
  write_file(folder.path() / "Book1.xlsx", xlsx_with({"Sheet2", "Sheet1"}));
  write_file(folder.path() / "Book2.xls", xls_with(u"凭证"));
  write_file(folder.path() / "BOOK3.XLSX", xlsx_with({"大写"}));
  write_file(folder.path() / "Book4.Xls", xlsx_with({"包"}));  // a package under the legacy name
  write_file(folder.path() / "余额.CSV", {'a', ',', 'b', '\n'});
  write_file(folder.path() / "notes.txt", {'x'});
  // The last extension counts, so ".xlsx" in the middle of the name does not admit the file.
  write_file(folder.path() / "Book5.xlsx.bak", {'x'});
  // A directory may carry a workbook's name; it must be passed over, not reported as a file that
  // fails to open.
  fs::create_directory(folder.path() / "Data.xlsx");
  write_file(folder.path() / "Empty.xlsx", xlsx_with({}));

  const ScanResult result = scan_folder(folder.path().string());
  ASSERT_TRUE(result.failure.empty());
  EXPECT_EQ(names_of(result),
            (std::vector<std::string>{"BOOK3.XLSX", "Book1.xlsx", "Book2.xls", "Book4.Xls", "余额.CSV"}));
  // Book1 was built as Sheet2, Sheet1 and both are empty, so the first in workbook order is
  // expected, not the first by name. A CSV has no sheet names of its own and takes the file name
  // without its extension.
  const std::map<std::string, std::string> first_sheets = {{"BOOK3.XLSX", "大写"}, {"Book1.xlsx", "Sheet2"},
                                                           {"Book2.xls", "凭证"}, {"Book4.Xls", "包"},
                                                           {"余额.CSV", "余额"}};
  for (const auto& file : result.files) {
    EXPECT_EQ(fs::path(file.file_path).parent_path(), folder.path());
    // at() throws for a file name that is not in the table, so an unexpected record fails the test
    // here too.
    EXPECT_EQ(file.sheet_name, first_sheets.at(fs::path(file.file_path).filename().string()));
    EXPECT_EQ(file.sheet_type, "");
    EXPECT_EQ(file.reason, "");
  }
}

// Takes whole worksheet documents rather than row markup, so that a case can set the dimension
// element or leave the XML broken.
std::vector<std::uint8_t> xlsx_documents(std::vector<std::pair<std::string, std::string>> sheets) {
  testing::XlsxBuilder builder;
  for (auto& [name, document] : sheets) builder.sheet_document(name, document);
  return builder.build();
}

// The inner text goes in as it is, neither escaped nor checked. That is what lets a case pass
// "<sheetData><row" and get a document that breaks off inside a tag.
std::string worksheet(std::string_view inner) {
  return std::string(R"(<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">)") +
         std::string(inner) + "</worksheet>";
}

// Row 0, column 0 and format index 15 as two bytes each, then the value 1.5 as a double.
testing::Bytes biff_number_cell() {
  testing::Bytes cell;
  for (const std::uint32_t field : {0U, 0U, 15U}) testing::put_u16(cell, field);
  testing::put_f64(cell, 1.5);
  return testing::biff_record(0x0203, cell);
}

// The same three fields as the number cell but no value after them: a cell that exists for its
// formatting alone and must not count as data.
testing::Bytes biff_blank_cell() {
  testing::Bytes cell;
  for (const std::uint32_t field : {0U, 0U, 15U}) testing::put_u16(cell, field);
  return testing::biff_record(0x0201, cell);
}

// The default namespace and the ss prefix are bound to the same address, so plain element names
// and ss: attributes both belong to the spreadsheet vocabulary.
std::vector<std::uint8_t> spreadsheet_ml(std::string_view worksheets) {
  const std::string text = std::string(R"(<?xml version="1.0"?><Workbook xmlns="urn:schemas-microsoft-com:office:spreadsheet" )"
                                       R"(xmlns:ss="urn:schemas-microsoft-com:office:spreadsheet">)") +
                           std::string(worksheets) + "</Workbook>";
  // The braces choose the vector's iterator constructor, since two iterators cannot be taken as a
  // list of bytes.
  return {text.begin(), text.end()};
}

// Sheets that hold a value are listed in workbook order, and the empty ones beside them are left
// out. If no sheet holds a value, the first one stands for the file, so that the workbook does not
// vanish from the list: the empty sheets 封面 and Sheet2 give 封面.
TEST(FolderScan, ListsEverySheetHoldingDataOrElseTheFirstSheet) {
  const std::string value_row = R"(<row r="1"><c r="A1"><v>1</v></c></row>)";
  struct Case {
    std::string name;
    std::vector<std::uint8_t> bytes;
    std::vector<std::string> listed;
  };
  // In "no dimension.xlsx" the empty sheet claims A1:D10 and the full one claims nothing, and only
  // the full one is listed; "dimension A1.xlsx" turns the claims round. In "damaged.xlsx" the
  // second sheet cannot be checked, which counts as holding data, so the sound but empty first
  // sheet is dropped in its favour.
  const Case cases[] = {
      {"one data sheet.xlsx", xlsx_with({"Sheet1"}), {"Sheet1"}},
      {"companies.xlsx",
       testing::XlsxBuilder().sheet("说明", "").sheet("甲公司", value_row).sheet("乙公司", value_row).build(),
       {"甲公司", "乙公司"}},
      {"all empty.xlsx", xlsx_with({"封面", "Sheet2"}), {"封面"}},
      // The dimension is not trusted either way.
      {"no dimension.xlsx", xlsx_documents({{"空", worksheet(R"(<dimension ref="A1:D10"/><sheetData/>)")},
                                            {"数", worksheet("<sheetData>" + value_row + "</sheetData>")}}),
       {"数"}},
      {"dimension A1.xlsx",
       xlsx_documents({{"满", worksheet(R"(<dimension ref="A1"/><sheetData>)" + value_row + "</sheetData>")},
                       {"空", worksheet(R"(<dimension ref="A1:Z99"/><sheetData></sheetData>)")}}),
       {"满"}},
      // Formatting alone, or white space, is not a value; an inline string is.
      {"styles only.xlsx",
       testing::XlsxBuilder()
           .sheet("格式", R"(<row r="1"><c r="A1" s="1"/><c r="B1" t="inlineStr"><is><t> </t></is></c></row>)")
           .sheet("内联", R"(<row r="2"><c r="C2" t="inlineStr"><is><t>科目</t></is></c></row>)")
           .build(),
       {"内联"}},
      // A sheet that cannot be checked is listed, so reading it names the damage.
      {"damaged.xlsx", xlsx_documents({{"空", worksheet("<sheetData/>")}, {"坏", worksheet("<sheetData><row")}}),
       {"坏"}},
      {"periods.xls",
       testing::compound_file(u"Workbook",
                              testing::biff_workbook_stream({}, {{u"空白", biff_blank_cell()}, {u"一月", biff_number_cell()},
                                                                 {u"二月", biff_number_cell()}}))
           .bytes,
       {"一月", "二月"}},
      {"blank.xls",
       testing::compound_file(u"Workbook", testing::biff_workbook_stream({}, {{u"甲", {}}, {u"乙", biff_blank_cell()}}))
           .bytes,
       {"甲"}},
      {"export.xls",
       spreadsheet_ml(R"(<Worksheet ss:Name="空"><Table><Row><Cell><Data ss:Type="String"> </Data></Cell></Row></Table></Worksheet>)"
                      R"(<Worksheet ss:Name="余额"><Table><Row><Cell><Data ss:Type="Number">1</Data></Cell></Row></Table></Worksheet>)"),
       {"余额"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new folder for each case, so the records can come from this case's file alone.
    const testing::TempFolder folder;
    write_file(folder.path() / fs::path(c.name), c.bytes);
    const ScanResult result = scan_folder(folder.path().string());
    std::vector<std::string> listed;
    for (const auto& file : result.files) {
      // Holds for the damaged sheet as well: the scan lists it without a reason and leaves the
      // error to the later read.
      EXPECT_EQ(file.reason, "");
      EXPECT_EQ(fs::path(file.file_path).filename(), fs::path(c.name));
      listed.push_back(file.sheet_name);
    }
    // The order matters here and is not sorted away, because sheets of one file must come in
    // workbook order.
    EXPECT_EQ(listed, c.listed);
  }
}

// One bad file must not fail the scan: failure stays empty, and the four bad files each carry
// their own reason next to the good one.
TEST(FolderScan, AFileThatDoesNotOpenIsListedWithItsReasonBesideTheOthers) {
  const testing::TempFolder folder;
  write_file(folder.path() / "good.xlsx", xlsx_with({"Sheet1"}));
  // The opening bytes are enough for the file to pass as a workbook, so the expected reason is
  // damage; the picture below fails earlier and is told to be no workbook.
  write_file(folder.path() / "broken.xls", {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1, 1, 2});
  write_file(folder.path() / "picture.xlsx", {0x89, 'P', 'N', 'G', 0, 0, 0, 0});
  write_file(folder.path() / "huge.xlsx", xlsx_with({"Sheet1"}));
  // One byte over the limit. The package was valid before it grew, so the size alone explains the
  // refusal.
  fs::resize_file(folder.path() / "huge.xlsx", kMaxWorkbookFileBytes + 1);  // sparse: costs no disk
  write_file(folder.path() / "locked.xlsx", xlsx_with({"Sheet1"}));
  fs::permissions(folder.path() / "locked.xlsx", fs::perms::none);
  // Tries the read itself instead of asking for the user id. Where the open succeeds in spite of
  // the removed rights, the check of the locked file is skipped.
  const bool permissions_apply = !std::ifstream(folder.path() / "locked.xlsx");  // root reads anything

  const ScanResult result = scan_folder(folder.path().string());
  ASSERT_TRUE(result.failure.empty());
  std::map<std::string, std::string> reasons;
  // One entry per file name is enough, since each file here gives a single record.
  for (const auto& file : result.files) reasons[fs::path(file.file_path).filename().string()] = file.reason;
  EXPECT_EQ(reasons["good.xlsx"], "");
  EXPECT_EQ(reasons["broken.xls"], "broken.xls 无法打开：文件已损坏。");
  EXPECT_EQ(reasons["picture.xlsx"], "picture.xlsx 无法打开：不是Excel工作簿。");
  EXPECT_EQ(reasons["huge.xlsx"], "huge.xlsx 无法打开：文件过大。");
  if (permissions_apply) {
    EXPECT_EQ(reasons["locked.xlsx"], "locked.xlsx 无法打开：没有读取权限。");
  }
  // The rights come back only after the scan has met the file without them.
  fs::permissions(folder.path() / "locked.xlsx", fs::perms::owner_all);

  const Json reply = scan_reply(result);
  for (const auto& record : reply[1]) {
    // Readable files keep exactly the three members; the others add the reason.
    EXPECT_EQ(record.contains("reason"), record["sheet_name"] == "") << record.dump();
  }
}

// Names unpacked from GBK archives are bytes that are no UTF-8: such a file
// is listed with its reason under the name as it reads, and the others of
// the folder are listed as always (the reply stays valid JSON).
TEST(FolderScan, AFileWhoseNameIsNoUtf8IsListedWithItsReason) {
  const testing::TempFolder folder;
  write_file(folder.path() / "good.xlsx", xlsx_with({"Sheet1"}));
  struct Case {
    std::string name;   // the bytes on disk
    std::string shown;  // as the reason names it
  };
  // The shown name is also the one in file_path, which is why the checks below look the reasons up
  // by it and not by the bytes on disk.
  const std::vector<Case> cases = {
      {"\xBF\xC6\xC4\xBF\xD3\xE0\xB6\xEE.xlsx", "科目余额.xlsx"},  // GBK: read as GB18030
      {"\xFF\xFE.csv", "\xEF\xBF\xBD\xEF\xBF\xBD.csv"},                // no encoding: U+FFFD for each byte
  };
  // The content is a sound workbook in both cases, even under the .csv name, so the reason can
  // only come from the file name.
  for (const auto& c : cases) write_file(folder.path() / c.name, xlsx_with({"Sheet1"}));
  write_file(folder.path() / "\xBF\xC6.txt", {'x'});  // not a listed kind: left out as before

  const ScanResult result = scan_folder(folder.path().string());
  ASSERT_TRUE(result.failure.empty());
  std::string dumped;
  // Dumping is a check of its own: the raw name bytes must have been replaced before they reach
  // the reply, or it would not be valid JSON text.
  ASSERT_NO_THROW(dumped = scan_reply(result).dump());
  std::map<std::string, std::string> reasons;
  for (const auto& file : result.files) reasons[fs::path(file.file_path).filename().string()] = file.reason;
  // The good workbook and the two misnamed ones. The .txt file also has a name that is no UTF-8
  // but gets no record, because its kind is ruled out first.
  EXPECT_EQ(reasons.size(), 3U) << dumped;
  EXPECT_EQ(reasons["good.xlsx"], "");
  for (const auto& c : cases) {
    EXPECT_EQ(reasons[c.shown], c.shown + " 无法打开：文件名不是有效的 UTF-8 文本（常见于解压 GBK 编码的压缩包），请把文件改名后重试。");
  }
}

// Listing must stay cheap and must not report what only a full read finds out. Both files would
// fail when their strings are looked up, yet both are listed without a reason.
TEST(FolderScan, ReadsOnlyWhatNamesTheSheets) {
  const testing::TempFolder folder;
  // Damage in the sheet data or the shared strings shows only when a sheet is read.
  write_file(folder.path() / "sheet.xlsx",
             testing::XlsxBuilder().sheet("账", R"(<row r="1"><c r="A1" t="s"><v>9</v></c></row>)").build());
  testing::Bytes sst;
  // The table opens with two counts, the uses of strings and the distinct strings.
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

// A lock file beside its workbook means the workbook is open elsewhere and may have unsaved
// changes, so the whole scan fails and names it. The match goes from the owner file back to the
// workbook: "~$23年序时账.xlsx" fits "2023年序时账.xlsx" once that name has lost its first two characters.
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
      // Owner files get filler that is no workbook. They carry an .xlsx ending in some cases, so a
      // scan that took them for workbooks would list them with a reason.
      write_file(folder.path() / fs::path(name),
                 is_owner_file(name) ? std::vector<std::uint8_t>(165, 0x20) : xlsx_with({"Sheet1"}));
    }
    const ScanResult result = scan_folder(folder.path().string());
    EXPECT_EQ(result.failure, c.failure);
    // With a failure the list is empty, although the workbook itself could be read.
    EXPECT_EQ(names_of(result), c.listed);
    if (!c.failure.empty()) {
      // A failure turns the code into 201 and travels as the third element, beside an empty list.
      EXPECT_EQ(scan_reply(result).dump(), Json::array({201, Json::array(), c.failure}).dump());
    }
  }
}

// A missing folder, a path that is a file and a folder without files all give code 200 with no
// records and no failure text. A caller cannot tell the three apart from the reply.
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
  // The initialiser follows the struct's order, where the reason stands fourth and the suggested
  // type fifth. The reply writes suggested_type before reason and drops an empty reason, so the
  // exact text below pins both the order and the omission.
  const ScanResult result{"", {{"/d/a.xlsx", "Sheet1", "", "", ""}, {"/d/b.xls", "", "", "b.xls 无法打开：文件已损坏。", ""}}};
  EXPECT_EQ(scan_reply(result).dump(),
            R"([200,[{"file_path":"/d/a.xlsx","sheet_name":"Sheet1","sheet_type":"","suggested_type":""},)"
            R"({"file_path":"/d/b.xls","sheet_name":"","sheet_type":"","suggested_type":"","reason":"b.xls 无法打开：文件已损坏。"}],""])");
}

}  // namespace
}  // namespace tabrivo::intake
