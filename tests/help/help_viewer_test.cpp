/*
 * Runs the help viewer launcher against shell scripts that log each start, and checks what reaches
 * the viewer, when show() returns and how calls affect each other. show() blocks while its viewer
 * is open, so tests with a lasting viewer call it on another thread and wait for the script's log
 * before going on. A later call ends the viewer of an earlier one, by force if need be, and the
 * earlier call then returns.
 */
#include "help/help_viewer.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <future>

#include "expect_display_error.h"
#include "help_test_support.h"

// POSIX leaves this declaration to the program; posix_spawn needs it to pass the environment on.
extern char** environ;

namespace tabrivo::help {
namespace {

using namespace std::chrono_literals;
using testing::StandInViewer;
using testing::ViewerBehaviour;

constexpr std::string_view kHelpFile = "ITSF placeholder help bytes";

class HelpViewerTest : public ::testing::Test {
 protected:
  HelpSettings settings_for(const StandInViewer& viewer) const {
    return {scratch_.path(), viewer.program()};
  }

  // show() on a thread of its own, as the task pool runs it.
  std::future<void> show_async(const HelpSettings& settings) {
    // Without launch::async the call could be deferred and no viewer would start until get(). The
    // settings are captured by value because callers pass a temporary that is gone before the
    // thread is done.
    return std::async(std::launch::async,
                      [this, settings] { viewer_.show(settings, kHelpFile); });
  }

  testing::ScratchFolder scratch_;
  HelpViewer viewer_;
};

TEST_F(HelpViewerTest, ShowsTheCopyAndReturnsWhenTheViewerExits) {
  const StandInViewer stand_in(scratch_.path(), ViewerBehaviour::ExitAtOnce);
  viewer_.show(settings_for(stand_in), kHelpFile);

  const auto starts = stand_in.starts();
  ASSERT_EQ(starts.size(), 1u);
  EXPECT_EQ(starts[0].argument_count, 1);
  EXPECT_EQ(starts[0].argument, (scratch_.path() / "instructions.chm").string());
  // A zombie still counts as existing, so false proves that the exit status was collected as well.
  EXPECT_FALSE(testing::process_exists(starts[0].pid)) << "the viewer was not reaped";
  EXPECT_EQ(testing::read_file(scratch_.path() / "instructions.chm"), kHelpFile);
  EXPECT_EQ(testing::read_file(scratch_.path() / "temp_file.chm"), kHelpFile);
}

TEST_F(HelpViewerTest, PathsReachTheViewerAsOneArgument) {
  // A folder name a shell would split and expand.
  const std::filesystem::path folder = scratch_.path() / "a b;$(touch pwned)'\"";
  std::filesystem::create_directory(folder);
  // The script stays in the plain scratch folder: it puts its log path in single quotes, which the
  // quote in the odd folder name would break.
  const StandInViewer stand_in(scratch_.path(), ViewerBehaviour::ExitAtOnce);
  viewer_.show({folder, stand_in.program()}, kHelpFile);

  const auto starts = stand_in.starts();
  ASSERT_EQ(starts.size(), 1u);
  EXPECT_EQ(starts[0].argument_count, 1);
  EXPECT_EQ(starts[0].argument, (folder / "instructions.chm").string());
  EXPECT_FALSE(std::filesystem::exists("pwned"));
}

TEST_F(HelpViewerTest, SecondCallEndsOnlyTheViewerThisProgramStarted) {
  const StandInViewer stand_in(scratch_.path(), ViewerBehaviour::StayOpen);
  // Someone else's viewer, same program.
  std::string program = stand_in.program();
  std::string other_file = "/home/someone/other.chm";
  char* other_arguments[] = {program.data(), other_file.data(), nullptr};
  pid_t other = 0;
  // Spawned directly, so viewer_ knows nothing of this process and must leave it alone.
  ASSERT_EQ(::posix_spawn(&other, program.c_str(), nullptr, nullptr, other_arguments, environ), 0);
  // Waiting here fixes the order of the log: entry 0 is this viewer, 1 the first call's and 2 the
  // second call's.
  ASSERT_EQ(stand_in.wait_for_starts(1).size(), 1u);

  std::future<void> first = show_async(settings_for(stand_in));
  ASSERT_EQ(stand_in.wait_for_starts(2).size(), 2u);
  EXPECT_EQ(first.wait_for(0s), std::future_status::timeout) << "returned while the viewer is open";

  std::future<void> second = show_async(settings_for(stand_in));
  const auto starts = stand_in.wait_for_starts(3);
  ASSERT_EQ(starts.size(), 3u);
  ASSERT_EQ(first.wait_for(30s), std::future_status::ready);
  first.get();  // replies null, no rejection
  // The script ends in exec, so the logged process id is that of the sleep itself and not of a
  // shell that has gone.
  EXPECT_FALSE(testing::process_exists(starts[1].pid));
  EXPECT_TRUE(testing::process_exists(starts[2].pid));
  EXPECT_TRUE(testing::process_exists(other));

  // The user closes the remaining viewer.
  ::kill(starts[2].pid, SIGTERM);
  ASSERT_EQ(second.wait_for(30s), std::future_status::ready);
  second.get();
  ::kill(other, SIGKILL);
  ::waitpid(other, nullptr, 0);
}

TEST_F(HelpViewerTest, ViewerThatIgnoresTheRequestToEndIsForced) {
  const StandInViewer stand_in(scratch_.path(), ViewerBehaviour::StayOpenIgnoringTerm);
  std::future<void> first = show_async(settings_for(stand_in));
  // The script sets its trap before it logs, so once the start shows up SIGTERM is already
  // ignored, and it stays ignored across exec.
  ASSERT_EQ(stand_in.wait_for_starts(1).size(), 1u);

  // A second stand-in in its own folder, which exits at once.
  const testing::ScratchFolder second_folder;
  // In the same folder this script would overwrite the first one and share its log.
  const StandInViewer second_viewer(second_folder.path(), ViewerBehaviour::ExitAtOnce);
  viewer_.show({scratch_.path(), second_viewer.program()}, kHelpFile);
  // The script sleeps for 120 seconds, so being ready within 30 means that it was killed and did
  // not just run out.
  ASSERT_EQ(first.wait_for(30s), std::future_status::ready);
  EXPECT_EQ(second_viewer.starts().size(), 1u);
}

TEST_F(HelpViewerTest, ViewerThatCannotStartRejects) {
  EXPECT_DISPLAY_ERROR(viewer_.show({scratch_.path(), "/nonexistent/viewer"}, kHelpFile),
                       "Failed to execute /nonexistent/viewer");
  // A bare name, looked up in PATH, fails with the same message as a full path, naming the program
  // as it was configured.
  EXPECT_DISPLAY_ERROR(viewer_.show({scratch_.path(), "tabrivo-no-such-viewer"}, kHelpFile),
                       "Failed to execute tabrivo-no-such-viewer");
  // The files were written before the viewer was tried, and stay.
  EXPECT_EQ(testing::read_file(scratch_.path() / "instructions.chm"), kHelpFile);
}

TEST_F(HelpViewerTest, ViewerThatExitsWithAnErrorRejects) {
  const StandInViewer stand_in(scratch_.path(), ViewerBehaviour::ExitWithError);
  EXPECT_DISPLAY_ERROR(viewer_.show(settings_for(stand_in), kHelpFile),
                       "帮助查看器 " + stand_in.program() +
                           " 未能显示帮助文件（退出状态 3），请确认已安装该程序");
}

}  // namespace
}  // namespace tabrivo::help
