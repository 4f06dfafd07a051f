#include "help/embedded_help_file.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "help_test_support.h"

namespace tabrivo::help {
namespace {

TEST(EmbeddedHelpFile, IsACompiledHelpFileWithItsStartPage) {
  const std::string_view file = embedded_help_file();
  ASSERT_GT(file.size(), 4u);
  EXPECT_EQ(file.substr(0, 4), "ITSF");

  // An independent CHM reader lists what the file holds.
  const testing::ScratchFolder scratch;
  const std::filesystem::path copy = scratch.path() / "help.chm";
  testing::write_file(copy, file);
  const std::string command = "enum_chmLib '" + copy.string() + "'";
  std::FILE* pipe = ::popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::string listing;
  char buffer[4096];
  for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) {
    listing.append(buffer, got);
  }
  ASSERT_EQ(::pclose(pipe), 0) << "enum_chmLib (Debian libchm-bin) failed:\n" << listing;
  EXPECT_NE(listing.find("/index.htm"), std::string::npos) << listing;
  EXPECT_NE(listing.find("/#SYSTEM"), std::string::npos) << listing;
}

}  // namespace
}  // namespace tabrivo::help
