/*
 * Checks the help file built into the program with tools that are independent of it: each test
 * gets a fresh copy in a scratch folder, and chmlib's command-line programs list and unpack that
 * copy. The tests then compare the listing and the unpacked pages with a table of expected
 * contents entries. Comparisons are on raw bytes, so expected text is first converted to the
 * encoding the file holds it in, GBK for the contents tree and UTF-16 for the binary keyword
 * index.
 */
#include "help/embedded_help_file.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <cstdio>
#include <string>
#include <vector>

#include "help_test_support.h"

namespace tabrivo::help {
namespace {

// Runs a command line built from test-owned paths; returns its exit status
// and standard output.
std::pair<int, std::string> run(const std::string& command) {
  std::string output;
  std::FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return {-1, output};
  char buffer[4096];
  std::size_t got = 0;
  while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, got);
  // pclose gives a wait status, in which exit code 1 reads as 256 on Linux. Zero still means
  // success, and zero is what the callers test for.
  return {::pclose(pipe), output};
}

// Viewers read the contents tree in the help file's code page (GBK).
std::string gbk(const std::string& utf8) {
  iconv_t convert = ::iconv_open("GBK", "UTF-8");
  std::string input = utf8;
  // Twice the input is always room enough: GBK needs at most two bytes a character, and UTF-8
  // needs at least one.
  std::string output(utf8.size() * 2, '\0');
  char* in = input.data();
  char* out = output.data();
  std::size_t in_left = input.size();
  std::size_t out_left = output.size();
  const std::size_t result = ::iconv(convert, &in, &in_left, &out, &out_left);
  ::iconv_close(convert);
  EXPECT_NE(result, static_cast<std::size_t>(-1)) << utf8;
  // iconv lowers out_left by what it wrote. For 功能, 6 bytes in UTF-8, the buffer holds 12, 8 stay
  // unused, and the result is cut to 4.
  output.resize(output.size() - out_left);
  return output;
}

// The contents tree in order: entry name, the page inside the help file
// (none for a heading without a page) and that page's title.
struct TreeEntry {
  std::string name;
  std::string page;
  // May differ from the entry's name: 选择样式 opens a page titled 样式说明.
  std::string title;
};

// Order matters here, since the tree test searches forward from one entry to the next.
const std::vector<TreeEntry> kTree = {
    {"功能说明", "page-01.htm", "功能说明"},
    {"使用说明", "", ""},
    {"开始前准备", "page-02.htm", "开始前准备"},
    {"选择样式", "page-03.htm", "样式说明"},
    {"余额分借贷两列", "page-04.htm", "余额分借贷两列"},
    {"余额以借贷列反应方向", "page-05.htm", "余额以借贷列反应方向"},
    {"余额以正负反应借贷方向", "page-06.htm", "余额以正负反应借贷方向"},
    {"选择文件", "page-07.htm", "选择文件"},
    {"数据清洗", "page-08.htm", "数据清洗"},
    {"科目余额表", "page-09.htm", "科目余额表"},
    {"序时账", "page-10.htm", "序时账"},
    {"辅助科目余额表", "page-11.htm", "辅助科目余额表"},
    {"辅助科目明细账", "page-12.htm", "辅助科目明细账"},
    {"数据整理", "page-13.htm", "数据整理"},
    {"生成前端数据", "page-14.htm", "生成前端数据"},
    {"导入审计系统", "page-15.htm", "导入审计系统"},
};

class EmbeddedHelpFile : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::write_file(copy_, embedded_help_file());
    // enum_chmLib and extract_chmLib come with Debian libchm-bin.
    const auto [status, listing] = run("enum_chmLib '" + copy_.string() + "'");
    // A fatal failure in SetUp keeps the test body from running, so no test reads a listing or
    // pages that were never made.
    ASSERT_EQ(status, 0);
    listing_ = listing;
    ASSERT_EQ(run("extract_chmLib '" + copy_.string() + "' '" + pages_.string() + "'").first, 0);
  }

  // enum_chmLib ends each line with a tab and the entry's path.
  bool lists(const std::string& name) const {
    // The leading tab and slash and the closing line end make the whole path match, so a longer
    // path that merely ends in the name does not count.
    return listing_.find("\t/" + name + "\n") != std::string::npos;
  }

  // Must stay declared before copy_ and pages_, whose initializers call its path().
  testing::ScratchFolder scratch_;
  std::filesystem::path copy_ = scratch_.path() / "help.chm";
  std::filesystem::path pages_ = scratch_.path() / "pages";
  std::string listing_;
};

TEST_F(EmbeddedHelpFile, IsACompiledHelpFileWithContentsIndexAndSearch) {
  // ITSF is the signature that opens every compiled HTML Help file.
  EXPECT_EQ(embedded_help_file().substr(0, 4), "ITSF");
  for (const char* name : {"contents.hhc", "index.hhk", "manual.css", "$FIftiMain",
                           "$WWKeywordLinks/BTree", "images/workflow.png", "images/mapping-journal.png"}) {
    EXPECT_TRUE(lists(name)) << name << " not in\n" << listing_;
  }
}

TEST_F(EmbeddedHelpFile, HoldsEveryPageOfTheContentsTreeInItsOrder) {
  const std::string contents = testing::read_file(pages_ / "contents.hhc");
  std::size_t previous = 0;
  for (const TreeEntry& entry : kTree) {
    SCOPED_TRACE(entry.name);
    // Starting at the end of the previous entry is what checks the order. The quotes make the
    // whole name match, so 科目余额表 is not found inside 辅助科目余额表.
    const std::size_t at = contents.find("value=\"" + gbk(entry.name) + "\"", previous);
    ASSERT_NE(at, std::string::npos);
    // The slice stops at this entry's own closing tag; otherwise a heading without a page would
    // seem to have the Local value of the entry after it.
    const std::size_t end = contents.find("</OBJECT>", at);
    const std::string object = contents.substr(at, end - at);
    previous = end;
    if (entry.page.empty()) {
      EXPECT_EQ(object.find("Local"), std::string::npos) << object;
      continue;
    }
    EXPECT_NE(object.find("<param name=\"Local\" value=\"" + entry.page + "\">"), std::string::npos)
        << object;
    EXPECT_TRUE(lists(entry.page)) << listing_;
    const std::string page = testing::read_file(pages_ / entry.page);
    EXPECT_NE(page.find("<h1>Tabrivo</h1>"), std::string::npos);
    EXPECT_NE(page.find("<title>" + entry.title + " - Tabrivo</title>"), std::string::npos);
  }
  // The table ends at page-15, so a page 16 would be one that the table does not cover.
  EXPECT_FALSE(lists("page-16.htm"));
}

// Viewers show the binary keyword index, whose keywords are UTF-16: a
// keyword read in the wrong encoding shows as question marks.
std::string utf16le(const std::u16string& text) {
  std::string bytes;
  for (const char16_t unit : text) {
    // Low byte first whatever the host's byte order: 设 (U+8BBE) becomes BE 8B.
    bytes += static_cast<char>(unit & 0xFF);
    bytes += static_cast<char>(unit >> 8);
  }
  return bytes;
}

TEST_F(EmbeddedHelpFile, IndexLeadsToPagesOfTheTree) {
  const std::string keywords = testing::read_file(pages_ / "$WWKeywordLinks" / "BTree");
  for (const std::u16string keyword : {u"设置对应关系", u"剔除前多少行", u"核算项目类型编号"}) {
    EXPECT_NE(keywords.find(utf16le(keyword)), std::string::npos);
  }
  const std::string index = testing::read_file(pages_ / "index.hhk");
  std::size_t at = 0;
  int entries = 0;
  const std::string local = "<param name=\"Local\" value=\"";
  while ((at = index.find(local, at)) != std::string::npos) {
    // Stepping past the prefix leaves the position at the page name and also moves the search on,
    // so the loop ends.
    at += local.size();
    const std::string page = index.substr(at, index.find('"', at) - at);
    EXPECT_TRUE(lists(page)) << page;
    ++entries;
  }
  // An index without entries would pass the loop unchecked; this count rules that out.
  EXPECT_GT(entries, 20);
}

}  // namespace
}  // namespace tabrivo::help
