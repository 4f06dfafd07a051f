// open_file through the command table, as the Home page calls it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>

#include "app/command_table.h"
#include "app/commands/commands.h"
#include "app/script_runner.h"
#include "app/task_runtime.h"
#include "help/embedded_help_file.h"
#include "help/help_settings.h"
#include "help_test_support.h"
#include "store/conversion_store.h"
#include "user_files/user_folders.h"

namespace tabrivo::help {
namespace {

TEST(OpenFileCommand, ShowsTheEmbeddedHelpFromTheWorkingFolderAndRepliesNull) {
  const testing::ScratchFolder scratch;
  const testing::StandInViewer stand_in(scratch.path(), testing::ViewerBehaviour::ExitAtOnce);
  ::setenv("TMPDIR", scratch.path().c_str(), 1);
  ::setenv("TABRIVO_HELP_VIEWER", stand_in.program().c_str(), 1);

  // Both variables are set before this point so that whatever the command reads from the
  // environment already points at the scratch folder.
  app::TaskRuntime tasks(2);
  store::ConversionStore store;
  app::CommandTable table(tasks, store);
  app::register_all_commands(table);
  std::istringstream input(R"({"command":"open_file","args":{}})"
                           "\n");
  std::ostringstream output;
  std::ostringstream errors;
  EXPECT_EQ(app::run_script(input, output, errors, table), 0) << errors.str();
  ::unsetenv("TABRIVO_HELP_VIEWER");
  ::unsetenv("TMPDIR");

  // Comparing the whole output also shows that nothing but the one reply was printed.
  EXPECT_EQ(output.str(), "{\"command\":\"open_file\",\"reply\":null}\n");
  const auto starts = stand_in.starts();
  ASSERT_EQ(starts.size(), 1u);
  // Asked for after TMPDIR is unset: a folder derived from TMPDIR would now differ from the path
  // the viewer was given.
  const std::filesystem::path shown = user_files::working_folder() / "instructions.chm";
  EXPECT_EQ(starts[0].argument, shown.string());
  EXPECT_EQ(testing::read_file(shown), embedded_help_file());
  EXPECT_FALSE(std::filesystem::exists(scratch.path() / "instructions.chm"))
      << "written into the shared temporary folder";
}

TEST(HelpSettings, ComeFromTheEnvironment) {
  ::unsetenv("TABRIVO_HELP_VIEWER");
  // With the variable unset the viewer is the bare name xchm.
  HelpSettings settings = HelpSettings::from_environment();
  EXPECT_EQ(settings.working_folder, user_files::working_folder());
  EXPECT_EQ(settings.viewer, "xchm");

  ::setenv("TABRIVO_HELP_VIEWER", "/opt/viewer", 1);
  // The second call must see the new value, so the settings cannot be cached from the first.
  settings = HelpSettings::from_environment();
  EXPECT_EQ(settings.viewer, "/opt/viewer");
  ::unsetenv("TABRIVO_HELP_VIEWER");
}

}  // namespace
}  // namespace tabrivo::help
