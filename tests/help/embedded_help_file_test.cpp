#include "help/embedded_help_file.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "help_test_support.h"

namespace tabrivo::help {
namespace {

// Runs a command line built from test-owned paths; returns its exit status.
int run(const std::string& command) {
  std::FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return -1;
  char buffer[4096];
  while (std::fread(buffer, 1, sizeof buffer, pipe) > 0) {
  }
  return ::pclose(pipe);
}

TEST(EmbeddedHelpFile, IsACompiledHelpFileAnIndependentReaderCanOpen) {
  const std::string_view file = embedded_help_file();
  ASSERT_GT(file.size(), 4u);
  EXPECT_EQ(file.substr(0, 4), "ITSF");

  // extract_chmLib comes with Debian libchm-bin.
  const testing::ScratchFolder scratch;
  const std::filesystem::path copy = scratch.path() / "help.chm";
  const std::filesystem::path pages = scratch.path() / "pages";
  testing::write_file(copy, file);
  ASSERT_EQ(run("extract_chmLib '" + copy.string() + "' '" + pages.string() + "'"), 0);

  const std::string start_page = testing::read_file(pages / "index.htm");
  EXPECT_NE(start_page.find("<h1>Tabrivo</h1>"), std::string::npos) << start_page;
  // Viewers read the contents tree in the file's code page (GBK): 功能说明.
  const std::string contents = testing::read_file(pages / "contents.hhc");
  EXPECT_NE(contents.find("\xB9\xA6\xC4\xDC\xCB\xB5\xC3\xF7"), std::string::npos) << contents;
}

}  // namespace
}  // namespace tabrivo::help
