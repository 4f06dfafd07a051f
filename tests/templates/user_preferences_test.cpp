/*
 * Checks that the agreement flag and the last folder are remembered in a file of the data folder.
 * Each access goes through a new UserPreferences object, so what a later read returns has come
 * from the file. Unreadable content counts as nothing remembered, while an overlong folder is
 * refused on writing.
 */
#include "templates/user_preferences.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "common/display_error.h"
#include "data_home.h"

namespace tabrivo::templates {
namespace {

class PreferencesFile : public ::testing::Test {
 protected:
  // An output stream does not create missing folders, so write depends on this.
  PreferencesFile() { std::filesystem::create_directories(folder_.data_folder()); }
  UserPreferences preferences() const { return UserPreferences(folder_.data_folder()); }
  void write(const std::string& content) const {
    // The temporary stream is closed at the end of the statement, so the content is in the file
    // before the next read.
    std::ofstream(folder_.data_folder() / std::string(kPreferencesFileName)) << content;
  }
  testing_support::ScopedDataHome folder_;
};

TEST_F(PreferencesFile, NothingRememberedAtFirst) {
  const Preferences read = preferences().read();
  EXPECT_FALSE(read.statements_agreed);
  EXPECT_EQ(read.last_folder, "");
}

TEST_F(PreferencesFile, EachChangeKeepsWhatItLeavesOut) {
  preferences().change({true, std::nullopt});
  // A nullopt member leaves the stored value alone, so the agreement from the first change must
  // survive this one.
  preferences().change({std::nullopt, "/数据/2023 年"});
  Preferences read = preferences().read();
  EXPECT_TRUE(read.statements_agreed);
  EXPECT_EQ(read.last_folder, "/数据/2023 年");

  preferences().change({std::nullopt, "/数据/2024"});
  read = preferences().read();
  EXPECT_TRUE(read.statements_agreed);
  EXPECT_EQ(read.last_folder, "/数据/2024");
  EXPECT_EQ(preferences_json(read), Json::parse(R"({"statementsAgreed":true,"lastFolder":"/数据/2024"})"));
}

TEST_F(PreferencesFile, AnOddFileReadsAsNothingRemembered) {
  const std::string too_long(kMaxRememberedFolderBytes + 1, 'a');
  // Values are not converted: "yes" does not count as true, nor 7 as a folder. The last folder is
  // one byte over the limit.
  const std::pair<std::string, std::string> cases[] = {
      {"not JSON", "{"},
      {"an array", "[]"},
      {"members of the wrong kind", R"({"statementsAgreed":"yes","lastFolder":7})"},
      {"a folder over the limit", R"({"statementsAgreed":false,"lastFolder":")" + too_long + "\"}"},
  };
  for (const auto& [what, content] : cases) {
    write(content);
    const Preferences read = preferences().read();
    EXPECT_FALSE(read.statements_agreed) << what;
    EXPECT_EQ(read.last_folder, "") << what;
  }
}

TEST_F(PreferencesFile, AFolderOverTheLimitIsRefusedAndTheFileKept) {
  preferences().change({true, "/a"});
  EXPECT_THROW(preferences().change({std::nullopt, std::string(kMaxRememberedFolderBytes + 1, 'a')}),
               common::DisplayError);
  EXPECT_EQ(preferences().read().last_folder, "/a");
}

}  // namespace
}  // namespace tabrivo::templates
