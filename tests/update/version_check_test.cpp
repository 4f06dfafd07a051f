/*
 * Checks request_version against real HTTP answers from a local server. A test builds settings for
 * the server's address, makes the request and compares both the reply and the pauses recorded on
 * the way. A readable answer causes no pause, a failed or unreadable one causes a single pause of
 * 3000 ms, and an empty address causes neither request nor pause. The last tests cover how the
 * request address is put together and read from the environment.
 */
#include "update/version_check.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "local_update_server.h"
#include "update/http_fetch.h"

namespace tabrivo::update {
namespace {

using namespace std::chrono_literals;
using testing::answer;
using testing::closed_address;
using testing::LocalUpdateServer;

// Handed to request_version as the version to compare with, so these tests do not depend on the
// version of the build.
constexpr std::string_view kOwnVersion = "0.1.9";

// Product limits except where a test shortens them; pauses are recorded
// instead of slept through.
class VersionCheck : public ::testing::Test {
 protected:
  UpdateSettings settings_for(std::string base_address) {
    UpdateSettings settings;
    settings.base_address = std::move(base_address);
    // The callback writes into the fixture through this, so the settings must not be used after
    // the fixture is gone.
    settings.pause = [this](std::chrono::milliseconds pause) { pauses_.push_back(pause); };
    return settings;
  }

  // Tests making several requests clear this in between, so each expectation counts the pauses of
  // one request.
  std::vector<std::chrono::milliseconds> pauses_;
};

struct AnswerCase {
  std::string body;
  std::string content_type;
  int status;
  VersionReply expected;
  std::string why;
};

TEST_F(VersionCheck, RepliesByTheAnsweredVersion) {
  // The version is compared as text, not by order: 0.1.8 and "0.1.9 " with a trailing space both
  // count as different. The last row is readable only because its header names gbk.
  const AnswerCase kCases[] = {
      {R"({"code":0,"data":"0.1.9","message":""})", "application/json", 200,
       VersionReply::SameOrNoAnswer, "our own version"},
      {R"({"code":0,"data":"0.2.0","message":""})", "application/json", 200,
       VersionReply::Different, "a newer version"},
      {R"({"code":0,"data":"0.1.8","message":""})", "application/json", 200,
       VersionReply::Different, "an older version counts too"},
      {R"({"code":0,"data":"0.1.9 ","message":""})", "application/json", 200,
       VersionReply::Different, "compared exactly"},
      {"\xEF\xBB\xBF{\"code\":0,\"data\":\"0.1.9\",\"message\":\"\"}", "application/json", 200,
       VersionReply::SameOrNoAnswer, "UTF-8 byte-order mark"},
      {"{\"code\":0,\"data\":\"0.1.9\",\"message\":\"\xD7\xEE\xD0\xC2\"}",
       "application/json; charset=gbk", 200, VersionReply::SameOrNoAnswer, "GBK by charset"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.why);
    pauses_.clear();
    const LocalUpdateServer server(answer(c.body, c.content_type, c.status));
    EXPECT_EQ(request_version(settings_for(server.base_address()), kOwnVersion), c.expected);
    EXPECT_TRUE(pauses_.empty());
    // The server notes one line per request, so this also shows that exactly one request was made.
    EXPECT_EQ(server.paths_seen(), "/version/update/latest\n");
  }
}

TEST_F(VersionCheck, OnlyStatus200IsAnAnswer) {
  // Names a different version on purpose of the check: if the status were ignored, the reply would
  // be Different instead of SameOrNoAnswer.
  const std::string well_formed = R"({"code":0,"data":"0.2.0","message":""})";
  const AnswerCase kCases[] = {
      {well_formed, "application/json", 302, VersionReply::SameOrNoAnswer, "a redirect"},
      {well_formed, "application/json", 404, VersionReply::SameOrNoAnswer, "not found"},
      {well_formed, "application/json", 500, VersionReply::SameOrNoAnswer, "a server error"},
      {well_formed, "application/json", 201, VersionReply::SameOrNoAnswer, "another success"},
      {"<html><body><h1>502 Bad Gateway</h1></body></html>", "text/html", 502,
       VersionReply::SameOrNoAnswer, "an HTML error page"},
      {"", "application/json", 204, VersionReply::SameOrNoAnswer, "no content"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.why);
    pauses_.clear();
    const LocalUpdateServer server(answer(c.body, c.content_type, c.status));
    EXPECT_EQ(request_version(settings_for(server.base_address()), kOwnVersion), c.expected);
    // One entry means one pause; a second attempt with its own pause would add another.
    EXPECT_EQ(pauses_, std::vector{3000ms});
  }
}

TEST_F(VersionCheck, WithoutAnAddressNothingIsAskedAndNothingWaited) {
  EXPECT_EQ(request_version(settings_for(""), kOwnVersion), VersionReply::SameOrNoAnswer);
  EXPECT_TRUE(pauses_.empty());
}

TEST_F(VersionCheck, UnreadableAnswersReply500AfterOnePause) {
  // All rows have status 200, so it is the content that fails. The third row holds the same GBK
  // bytes that are accepted elsewhere with a charset; without one they are read as UTF-8 and
  // refused.
  const AnswerCase kCases[] = {
      {R"({"code":0,"data":"0.1.9"})", "application/json", 200, VersionReply::Unreadable,
       "message missing"},
      {R"({"code":300,"data":"0.1.9","message":""})", "application/json", 200,
       VersionReply::Unreadable, "code out of range"},
      {"{\"code\":0,\"data\":\"0.1.9\",\"message\":\"\xD7\xEE\xD0\xC2\"}", "application/json",
       200, VersionReply::Unreadable, "GBK bytes without a charset"},
      {"", "application/json", 200, VersionReply::Unreadable, "empty body"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.why);
    pauses_.clear();
    const LocalUpdateServer server(answer(c.body, c.content_type, c.status));
    EXPECT_EQ(request_version(settings_for(server.base_address()), kOwnVersion), c.expected);
    EXPECT_EQ(pauses_, std::vector{3000ms});
  }
}

TEST_F(VersionCheck, NoServerReplies201AfterOnePause) {
  // The connection fails because nothing listens there, and this counts as no answer, not as an
  // unreadable one.
  EXPECT_EQ(request_version(settings_for(closed_address()), kOwnVersion),
            VersionReply::SameOrNoAnswer);
  EXPECT_EQ(pauses_, std::vector{3000ms});

  pauses_.clear();
  // A scheme that cannot be used for the request ends like an absent server, pause included.
  EXPECT_EQ(request_version(settings_for("ftp://127.0.0.1:21"), kOwnVersion),
            VersionReply::SameOrNoAnswer);
  EXPECT_EQ(pauses_, std::vector{3000ms});
}

TEST_F(VersionCheck, LateResponseHeadCountsAsNoAnswer) {
  // The server would name a new version, but only after the limit.
  const LocalUpdateServer server([](const httplib::Request&, httplib::Response& response) {
    std::this_thread::sleep_for(1500ms);
    response.set_content(R"({"code":0,"data":"0.2.0","message":""})", "application/json");
  });
  UpdateSettings settings = settings_for(server.base_address());
  // Must stay well below the server's delay of 1500 ms. The body names another version, so a reply
  // of Different would mean the late answer was still used.
  settings.head_time_limit = 300ms;
  EXPECT_EQ(request_version(settings, kOwnVersion), VersionReply::SameOrNoAnswer);
  EXPECT_EQ(pauses_, std::vector{3000ms});
}

TEST_F(VersionCheck, StalledOrOversizedBodyIsUnreadable) {
  // The head arrives at once; the body stops half way.
  const LocalUpdateServer stalled([](const httplib::Request&, httplib::Response& response) {
    response.set_chunked_content_provider(
        "application/json", [](std::size_t offset, httplib::DataSink& sink) {
          // The first call has offset 0 and sends exactly the 10 bytes of the text. The next call
          // comes with offset 10 and stalls for 1500 ms, past the body limit set below.
          if (offset == 0) return sink.write(R"({"code":0,)", 10);
          std::this_thread::sleep_for(1500ms);
          sink.done();
          return true;
        });
  });
  UpdateSettings settings = settings_for(stalled.base_address());
  settings.body_time_limit = 300ms;
  EXPECT_EQ(request_version(settings, kOwnVersion), VersionReply::Unreadable);
  EXPECT_EQ(pauses_, std::vector{3000ms});

  pauses_.clear();
  // Well-formed and naming our own version, so without the size limit the reply would be
  // SameOrNoAnswer. The 2000 filler characters alone exceed the limit of 1000.
  const LocalUpdateServer large(
      answer(R"({"code":0,"data":"0.1.9","message":")" + std::string(2000, 'x') + "\"}"));
  // Starts from fresh settings so that the shortened body time limit does not carry over and only
  // the size can fail.
  settings = settings_for(large.base_address());
  settings.body_size_limit = 1000;
  EXPECT_EQ(request_version(settings, kOwnVersion), VersionReply::Unreadable);
  EXPECT_EQ(pauses_, std::vector{3000ms});
}

TEST_F(VersionCheck, PathIsAppendedToTheBaseAddress) {
  const LocalUpdateServer server(answer(R"({"code":0,"data":"0.1.9","message":""})"));
  // The trailing slash of the base address must not double the one that starts the path: "/api/"
  // leads to "/api/version/update/latest".
  EXPECT_EQ(request_version(settings_for(server.base_address() + "/api/"), kOwnVersion),
            VersionReply::SameOrNoAnswer);
  EXPECT_EQ(server.paths_seen(), "/api/version/update/latest\n");

  EXPECT_EQ(detail::split_base_address("http://h:5001").scheme_host_port, "http://h:5001");
  EXPECT_EQ(detail::split_base_address("http://h:5001").path_prefix, "");
  // All trailing slashes are dropped, not just one.
  EXPECT_EQ(detail::split_base_address("http://h:5001/a/b//").path_prefix, "/a/b");
}

TEST(UpdateSettings, EnvironmentReplacesTheBuiltInAddress) {
  ::unsetenv("TABRIVO_UPDATE_URL");
  EXPECT_EQ(UpdateSettings::from_environment().base_address, built_in_base_address());
  EXPECT_EQ(built_in_base_address(), "") << "no update server is configured by default";
  ::setenv("TABRIVO_UPDATE_URL", "", 1);
  // A variable that is set but empty counts as unset, so the built-in address stays in force.
  EXPECT_EQ(UpdateSettings::from_environment().base_address, built_in_base_address());
  ::setenv("TABRIVO_UPDATE_URL", "http://127.0.0.1:8123", 1);
  const UpdateSettings settings = UpdateSettings::from_environment();
  EXPECT_EQ(settings.base_address, "http://127.0.0.1:8123");
  // The variable replaces only the address; the time limit and the pause keep their defaults.
  EXPECT_EQ(settings.head_time_limit, 3000ms);
  EXPECT_EQ(settings.failure_pause, 3000ms);
  ::unsetenv("TABRIVO_UPDATE_URL");
}

}  // namespace
}  // namespace tabrivo::update
