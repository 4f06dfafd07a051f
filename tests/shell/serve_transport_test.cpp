#include "app/serve/serve_transport.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <thread>

#include "app/task_runtime.h"
#include "common/json.h"
#include "probe_commands.h"
#include "store/conversion_store.h"

std::span<const tabrivo::app::EmbeddedFile> shell_fixture_page_files();

namespace tabrivo::app::serve {
namespace {

class ServeTransportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::register_probe_commands(table_);
    server_.bind();
    thread_ = std::thread([this] { server_.run(); });
    client_ = std::make_unique<httplib::Client>("127.0.0.1", server_.port());
  }
  void TearDown() override {
    server_.stop();
    thread_.join();
  }

  std::string path(std::string_view below) const {
    return "/" + server_.token() + std::string(below);
  }

  httplib::Result post(std::string_view below, const std::string& body,
                       const httplib::Headers& headers = {}) {
    return client_->Post(path(below), headers, body, "text/plain");
  }

  TaskRuntime tasks_{2};
  store::ConversionStore store_;
  CommandTable table_{tasks_, store_};
  ServeTransport server_{table_, PageFiles(shell_fixture_page_files()), {}};
  std::unique_ptr<httplib::Client> client_;
  std::thread thread_;
};

TEST_F(ServeTransportTest, ServesPagesUnderTheTokenOnly) {
  auto index = client_->Get(path("/"));
  ASSERT_TRUE(index);
  EXPECT_EQ(index->status, 200);
  EXPECT_EQ(index->get_header_value("Content-Type"), "text/html; charset=utf-8");
  EXPECT_EQ(index->get_header_value("Referrer-Policy"), "no-referrer");
  EXPECT_NE(index->body.find("<title>Probe</title>"), std::string::npos);

  EXPECT_EQ(client_->Get(path("/assets/missing.js"))->status, 404);
  EXPECT_EQ(client_->Get("/index.html")->status, 404);
  EXPECT_EQ(client_->Get("/" + std::string(32, '0') + "/")->status, 404);
  auto bare = client_->Get(path(""));
  EXPECT_EQ(bare->status, 302);
  EXPECT_EQ(bare->get_header_value("Location"), path("/"));
}

TEST_F(ServeTransportTest, RefusesForeignHostsAndOrigins) {
  struct Case {
    httplib::Headers headers;
    int status;
  };
  const std::string own = "http://127.0.0.1:" + std::to_string(server_.port());
  const Case cases[] = {
      {{{"Host", "rebound.example:" + std::to_string(server_.port())}}, 403},
      {{{"Origin", "http://evil.example"}}, 403},
      {{{"Origin", "null"}}, 403},
      {{{"Sec-Fetch-Site", "cross-site"}}, 403},
      {{{"Origin", own}, {"Sec-Fetch-Site", "same-origin"}}, 200},
  };
  for (const Case& c : cases) {
    auto response = post("/bridge/call/probe_echo", R"({"value":1})", c.headers);
    ASSERT_TRUE(response);
    EXPECT_EQ(response->status, c.status) << c.headers.begin()->second;
  }
}

TEST_F(ServeTransportTest, CallsRepliesAndRejections) {
  struct Case {
    std::string name;
    std::string body;
    int status;
    std::string text;
  };
  const Case cases[] = {
      {"probe_echo", R"({"value":{"甲":[1,null]}})", 200, R"({"甲":[1,null]})"},
      {"probe_task_echo", R"({"value":"任务"})", 200, R"("任务")"},
      {"no_such_command", "{}", 422, "command no_such_command not found"},
      {"probe_echo", "{not json", 422, "command probe_echo: the arguments are not valid JSON"},
      {"probe_echo", "[1]", 422, "command probe_echo: the arguments must be a JSON object"},
  };
  for (const Case& c : cases) {
    auto response = post("/bridge/call/" + c.name, c.body);
    ASSERT_TRUE(response);
    EXPECT_EQ(response->status, c.status) << c.name << ' ' << c.body;
    EXPECT_EQ(response->body, c.text);
  }
}

TEST_F(ServeTransportTest, EventsWaitForTheStreamAndLargeOnesComeAsBlobs) {
  // Sent before any page listens: kept for the first stream.
  server_.events().emit("write_progress", R"("早")");
  server_.events().emit("balance_data", testing::probe_grid_json(3000, 12));

  std::string stream;
  httplib::Client events("127.0.0.1", server_.port());
  events.Get(path("/bridge/events"), [&](const char* data, std::size_t size) {
    stream.append(data, size);
    return std::count(stream.begin(), stream.end(), '\n') < 4;  // two records
  });
  const auto first_end = stream.find("\n\n");
  ASSERT_NE(first_end, std::string::npos) << stream;
  EXPECT_EQ(stream.substr(0, first_end), R"(data: {"event":"write_progress","payload":"早"})");
  const Json blob_message = Json::parse(stream.substr(first_end + 2 + 6));
  EXPECT_EQ(blob_message["event"], "balance_data");

  const std::string blob_path = "/bridge/blob/" + blob_message["blob"].get<std::string>();
  auto blob = client_->Get(path(blob_path));
  ASSERT_TRUE(blob);
  EXPECT_EQ(blob->body, testing::probe_grid_json(3000, 12));
  EXPECT_EQ(client_->Get(path(blob_path))->status, 404) << "blobs are fetched once";
}

TEST_F(ServeTransportTest, AppDataFolderAndUnknownShellCalls) {
  auto folder = post("/bridge/shell/app_data_folder", "{}");
  ASSERT_TRUE(folder);
  EXPECT_TRUE(Json::parse(folder->body).get<std::string>().ends_with("/com.tabrivo.desktop"));
  EXPECT_EQ(post("/bridge/shell/choose_folders", "{}")->status, 422);
}

}  // namespace
}  // namespace tabrivo::app::serve
