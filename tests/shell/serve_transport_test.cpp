/*
 * Runs a real ServeTransport on the loopback address and checks it from outside, with httplib for
 * ordinary requests and raw sockets for unfinished, oversized or silent ones. The fixture binds a
 * server, runs it on its own thread and spends the start address to get the session cookie, which
 * the get and post helpers then attach. Tests that need other limits or options stop that server
 * first and start another over the same command table. The later tests scale the connection limits
 * down and hold many connections at once, checking that the page's calls are still answered.
 */
#include "app/serve/serve_transport.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include "app/platform/written_outputs.h"
#include "app/task_runtime.h"
#include "common/json.h"
#include "probe_commands.h"
#include "store/conversion_store.h"

std::span<const tabrivo::app::EmbeddedFile> shell_fixture_page_files();

namespace tabrivo::app::serve {
namespace {

using namespace std::chrono_literals;

// A raw connection to the server, for what a well-behaved client never does.
class RawConnection {
 public:
  // Failure is kept in connected_ instead of thrown, so a test decides itself whether a refused
  // connection matters.
  explicit RawConnection(int port) : fd_(::socket(AF_INET, SOCK_STREAM, 0)) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    connected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  }
  ~RawConnection() { ::close(fd_); }
  RawConnection(const RawConnection&) = delete;
  RawConnection& operator=(const RawConnection&) = delete;

  bool connected() const { return connected_; }
  // True only if the kernel took the whole text in one call. MSG_NOSIGNAL matters because the
  // server often closes first: without it, writing to the closed socket would raise SIGPIPE and
  // end the test process.
  bool send(std::string_view text) {
    return ::send(fd_, text.data(), text.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(text.size());
  }
  // What arrives within `wait`, until the server closes or the wait ends.
  std::string receive(std::chrono::milliseconds wait) {
    std::string received;
    const auto end = std::chrono::steady_clock::now() + wait;
    while (std::chrono::steady_clock::now() < end) {
      // Polling in slices of 20 ms lets the loop look at its end time again, so a silent server
      // holds the caller for at most about 20 ms beyond the wait.
      pollfd poll_fd{fd_, POLLIN, 0};
      if (::poll(&poll_fd, 1, 20) <= 0) continue;
      char buffer[4096];
      const ssize_t got = ::recv(fd_, buffer, sizeof buffer, 0);
      // Zero is an orderly close and a negative result an error such as a reset; both count as
      // closed, since a server that drops a connection with unread input may cause either.
      if (got <= 0) {
        closed_ = true;
        break;
      }
      received.append(buffer, static_cast<std::size_t>(got));
    }
    return received;
  }
  // Learned only inside receive(), so call that first; a close that nobody has read yet still
  // shows as false.
  bool closed_by_server() const { return closed_; }

 private:
  int fd_;
  bool connected_ = false;
  bool closed_ = false;
};

// The table and its stores are members of the fixture and outlive each server, so a test may call
// stop() and start() repeatedly without registering the commands again. The server thread must be
// joined before thread_ is destroyed or assigned anew, which is why stop() comes before a second
// start().
class ServeTransportTest : public ::testing::Test {
 protected:
  void SetUp() override { start({}); }
  void TearDown() override { stop(); }

  void start(ConnectionLimits limits, bool with_manual = false) {
    ServeOptions options;
    options.limits = limits;
    if (with_manual) options.manual = PageFiles(shell_fixture_page_files());
    server_ = std::make_unique<ServeTransport>(table_, PageFiles(shell_fixture_page_files()),
                                               options);
    // Binding here, before the thread exists, means the port is settled when the client below asks
    // for it.
    server_->bind();
    thread_ = std::thread([this] { server_->run(); });
    client_ = std::make_unique<httplib::Client>("127.0.0.1", server_->port());
    client_->set_read_timeout(5, 0);
    // This request uses up the one-time start address; later requests must rely on session_.
    auto start = client_->Get(start_path());
    ASSERT_TRUE(start);
    ASSERT_EQ(start->status, 200);
    const std::string cookie = start->get_header_value("Set-Cookie");
    // Keeps only the name and value: "tabrivo_8123=abc; Path=/" becomes "tabrivo_8123=abc", the
    // form a Cookie header needs.
    session_ = {{"Cookie", cookie.substr(0, cookie.find(';'))}};
  }
  void stop() {
    // A test may have stopped the server already, so the call from TearDown must be able to find
    // nothing left to do.
    if (!server_) return;
    server_->stop();
    // run() uses the server until it returns, so the join has to come between stop() and reset().
    thread_.join();
    server_.reset();
  }

  std::string start_path() const { return "/" + server_->token() + "/"; }
  std::string host() const { return "127.0.0.1:" + std::to_string(server_->port()); }

  httplib::Result get(const std::string& path) { return client_->Get(path, session_); }
  httplib::Result post(const std::string& path, const std::string& body,
                       httplib::Headers headers = {}) {
    // Headers is a multimap, so the session is added beside the caller's headers and replaces none
    // of them.
    headers.insert(session_.begin(), session_.end());
    return client_->Post(path, headers, body, "text/plain");
  }

  TaskRuntime tasks_{2};
  store::ConversionStore store_;
  CommandTable table_{tasks_, store_};
  std::unique_ptr<ServeTransport> server_;
  std::unique_ptr<httplib::Client> client_;
  httplib::Headers session_;
  std::thread thread_;
  // The comma expression runs the registration while the fixture is built and then yields true. It
  // must stay declared after table_, because members are initialised in order of declaration.
  const bool registered_ = (testing::register_probe_commands(table_), true);
};

TEST_F(ServeTransportTest, TheStartAddressWorksOnceAndSetsAStrictHttpOnlySession) {
  httplib::Client other("127.0.0.1", server_->port());
  // The start of SetUp used it: another client (another user) cannot.
  auto again = other.Get(start_path());
  ASSERT_TRUE(again);
  EXPECT_EQ(again->status, 403);
  EXPECT_NE(again->body.find("此启动地址已使用过"), std::string::npos);
  EXPECT_TRUE(again->get_header_value("Set-Cookie").empty());

  // The page holding the session may come back to it (a reload).
  auto reload = get(start_path() + "#/home");
  ASSERT_TRUE(reload);
  EXPECT_EQ(reload->status, 200);
  EXPECT_NE(reload->body.find("location.replace('/' + location.hash)"), std::string::npos);

  const std::string cookie = session_.begin()->second;
  EXPECT_TRUE(cookie.starts_with("tabrivo_" + std::to_string(server_->port()) + "="));
}

TEST_F(ServeTransportTest, TheCookieIsHttpOnlyAndSameSiteStrict) {
  stop();
  ServeOptions options;
  options.token = std::string(32, 'a');
  ServeTransport server(table_, PageFiles(shell_fixture_page_files()), options);
  server.bind();
  std::thread running([&] { server.run(); });
  httplib::Client client("127.0.0.1", server.port());
  auto start = client.Get("/" + options.token + "/");
  // Stop and join come before the assertions: a failed ASSERT returns at once, and destroying a
  // thread that is still joinable would terminate the program.
  server.stop();
  running.join();
  ASSERT_TRUE(start);
  const std::string cookie = start->get_header_value("Set-Cookie");
  EXPECT_NE(cookie.find("; HttpOnly"), std::string::npos) << cookie;
  EXPECT_NE(cookie.find("; SameSite=Strict"), std::string::npos) << cookie;
  EXPECT_NE(cookie.find("; Path=/"), std::string::npos) << cookie;
}

TEST_F(ServeTransportTest, ServesPagesToTheSessionOnly) {
  auto index = get("/");
  ASSERT_TRUE(index);
  EXPECT_EQ(index->status, 200);
  EXPECT_EQ(index->get_header_value("Content-Type"), "text/html; charset=utf-8");
  EXPECT_EQ(index->get_header_value("Referrer-Policy"), "no-referrer");
  EXPECT_NE(index->body.find("<title>Probe</title>"), std::string::npos);
  EXPECT_EQ(get("/assets/missing.js")->status, 404);

  struct Case {
    httplib::Headers headers;
    std::string what;
  };
  // The last row sends the right secret under the name tabrivo_1, which shows that the port in the
  // cookie's name counts as well as its value.
  const Case refused[] = {
      {{}, "no cookie"},
      {{{"Cookie", "tabrivo_" + std::to_string(server_->port()) + "=" + std::string(32, '0')}},
       "a wrong session"},
      {{{"Cookie", "tabrivo_1=" + session_.begin()->second.substr(session_.begin()->second.find('=') + 1)}},
       "the session under another port's name"},
  };
  for (const Case& c : refused) {
    auto response = client_->Get("/", c.headers);
    ASSERT_TRUE(response);
    EXPECT_EQ(response->status, 403) << c.what;
    EXPECT_EQ(client_->Post("/bridge/call/probe_echo", c.headers, R"({"value":1})", "text/plain")->status,
              403)
        << c.what;
  }
}

TEST_F(ServeTransportTest, RefusesForeignHostsOriginsAndCompressedBodies) {
  struct Case {
    httplib::Headers headers;
    int status;
  };
  const std::string own = "http://127.0.0.1:" + std::to_string(server_->port());
  // post() adds the valid session to each row, so the row's own header is what decides. The last
  // row shows that the server's own origin passes with both headers present.
  const Case cases[] = {
      {{{"Host", "rebound.example:" + std::to_string(server_->port())}}, 403},
      {{{"Origin", "http://evil.example"}}, 403},
      {{{"Origin", "null"}}, 403},
      {{{"Sec-Fetch-Site", "cross-site"}}, 403},
      {{{"Content-Encoding", "gzip"}}, 415},
      {{{"Content-Encoding", "br"}}, 415},
      {{{"Origin", own}, {"Sec-Fetch-Site", "same-origin"}}, 200},
  };
  for (const Case& c : cases) {
    auto response = post("/bridge/call/probe_echo", R"({"value":1})", c.headers);
    ASSERT_TRUE(response);
    EXPECT_EQ(response->status, c.status) << c.headers.begin()->second;
  }
}

TEST_F(ServeTransportTest, RefusesBadRequestsBeforeReadingTheirBodies) {
  const std::string cookie = session_.begin()->second;
  struct Case {
    std::string head;
    std::string status_line;
  };
  // Each announces a body far larger than it sends: the answer must come
  // without waiting for it.
  const Case cases[] = {
      {"POST /bridge/call/probe_echo HTTP/1.1\r\nHost: " + host() +
           "\r\nContent-Length: 100000000\r\n\r\n",
       "HTTP/1.1 403"},
      {"POST /bridge/call/probe_echo HTTP/1.1\r\nHost: " + host() + "\r\nHost: " + host() +
           "\r\nCookie: " + cookie + "\r\nContent-Length: 100000000\r\n\r\n",
       "HTTP/1.1 400"},
      {"POST /bridge/call/probe_echo HTTP/1.1\r\nHost: " + host() + "\r\nCookie: " + cookie +
           "\r\nContent-Length: " + std::to_string(kMaxBodyBytes + 1) + "\r\n\r\n",
       "HTTP/1.1 413"},
  };
  // Had the server waited for the announced body, receive() would come back empty after 3 s and
  // the status line would not match.
  for (const Case& c : cases) {
    RawConnection connection(server_->port());
    ASSERT_TRUE(connection.connected());
    ASSERT_TRUE(connection.send(c.head));
    const std::string answer = connection.receive(3s);
    EXPECT_TRUE(answer.starts_with(c.status_line)) << c.head << "\n---\n" << answer;
  }
}

TEST_F(ServeTransportTest, CallsRepliesAndRejections) {
  struct Case {
    std::string name;
    std::string body;
    int status;
    std::string text;
  };
  // The reply body is the bare JSON text of the value. Refusals by the bridge itself come back as
  // 422 with plain text, so the page can tell them from the 403 of a request that was not
  // admitted.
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
  server_->events().emit("write_progress", R"("早")");
  server_->events().emit("balance_data", testing::probe_grid_json(3000, 12));

  std::string stream;
  httplib::Client events("127.0.0.1", server_->port());
  // The event stream has no end of its own, so the receiver ends the request by returning false. A
  // record is one line followed by a blank one, two newlines each, hence four for both events.
  events.Get("/bridge/events", session_, [&](const char* data, std::size_t size) {
    stream.append(data, size);
    return std::count(stream.begin(), stream.end(), '\n') < 4;  // two records
  });
  const auto first_end = stream.find("\n\n");
  ASSERT_NE(first_end, std::string::npos) << stream;
  EXPECT_EQ(stream.substr(0, first_end), R"(data: {"event":"write_progress","payload":"早"})");
  // Skips the 2 newlines that end the first record and the 6 characters of "data: "; the newlines
  // left at the end are whitespace to the JSON parser.
  const Json blob_message = Json::parse(stream.substr(first_end + 2 + 6));
  EXPECT_EQ(blob_message["event"], "balance_data");

  const std::string blob_path = "/bridge/blob/" + blob_message["blob"].get<std::string>();
  auto blob = get(blob_path);
  ASSERT_TRUE(blob);
  EXPECT_EQ(blob->body, testing::probe_grid_json(3000, 12));
  EXPECT_EQ(get(blob_path)->status, 404) << "blobs are fetched once";
}

TEST_F(ServeTransportTest, AppDataFolderAndUnknownShellCalls) {
  auto folder = post("/bridge/shell/app_data_folder", "{}");
  ASSERT_TRUE(folder);
  EXPECT_TRUE(Json::parse(folder->body).get<std::string>().ends_with("/com.tabrivo.desktop"));
  // The browser has no native folder dialog to offer, so this call is refused instead of being
  // left without an answer.
  EXPECT_EQ(post("/bridge/shell/choose_folders", "{}")->status, 422);
}

TEST_F(ServeTransportTest, WithoutADisplayTheHelpIsTheManualsPagesInTheBrowser) {
  struct Case {
    bool with_manual;
    const char* display;
    std::string reply;
  };
  // The manual's address is given only when there is a manual and no display; a null reply covers
  // both other rows.
  const Case cases[] = {
      {true, nullptr, R"("manual/功能说明.htm")"},
      {true, ":0", "null"},
      {false, nullptr, "null"},
  };
  const char* display = std::getenv("DISPLAY");
  // Copied because the pointer from getenv may no longer hold the old value once the loop changes
  // the variable.
  const std::string saved_display = display != nullptr ? display : "";
  ::unsetenv("WAYLAND_DISPLAY");
  for (const Case& c : cases) {
    stop();
    // The environment is changed after this start, so the reply has to follow DISPLAY as it stands
    // at the time of the call.
    start({}, c.with_manual);
    if (c.display != nullptr) {
      ::setenv("DISPLAY", c.display, 1);
    } else {
      ::unsetenv("DISPLAY");
    }
    auto reply = post("/bridge/shell/manual_address", "{}");
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->body, c.reply);
    auto page = get("/manual/index.html");
    ASSERT_TRUE(page);
    // The pages depend on the manual alone: in the second row the address is null, yet the page is
    // still served.
    EXPECT_EQ(page->status, c.with_manual ? 200 : 404);
  }
  if (display != nullptr) ::setenv("DISPLAY", saved_display.c_str(), 1);
}

TEST_F(ServeTransportTest, ServesOnlyTheCheckReportsARunWroteToTheSession) {
  const auto folder = std::filesystem::temp_directory_path() /
                      ("tabrivo-report-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  const auto report = folder / "前端数据-检查报告.html";
  const auto output = folder / "前端数据-1.xlsx";
  const auto other = folder / "other.html";
  // The three files have the same content, so only what is remembered below can set them apart.
  for (const auto& file : {report, output, other}) std::ofstream(file) << "<p>报告</p>";
  written_outputs().remember({output});
  // Outputs and reports are remembered separately: being an output of a run does not make a file
  // available under /report.
  written_outputs().remember_report(report);

  const auto fetch = [&](const std::filesystem::path& path, const httplib::Headers& headers) {
    // Passing the path as Params has httplib encode it for the query, which the Chinese file name
    // and the slashes need.
    return client_->Get("/report", httplib::Params{{"path", path.string()}}, headers);
  };
  auto served = fetch(report, session_);
  ASSERT_TRUE(served);
  EXPECT_EQ(served->status, 200);
  EXPECT_EQ(served->body, "<p>报告</p>");
  EXPECT_EQ(served->get_header_value("Content-Type"), "text/html; charset=utf-8");
  EXPECT_NE(served->get_header_value("Content-Security-Policy").find("sandbox"), std::string::npos);

  struct Case {
    std::filesystem::path path;
    httplib::Headers headers;
    int status;
    const char* what;
  };
  const Case refused[] = {
      {report, {}, 403, "the report without the session"},
      {output, session_, 404, "an output that is no report"},
      {other, session_, 404, "a file no run wrote"},
      {folder / "sub" / ".." / "other.html", session_, 404, "a path that climbs to another file"},
      {"/etc/passwd", session_, 404, "a file of the system"},
      {"", session_, 404, "no path"},
  };
  for (const Case& c : refused) {
    auto response = fetch(c.path, c.headers);
    ASSERT_TRUE(response) << c.what;
    EXPECT_EQ(response->status, c.status) << c.what;
    // The closing words of the shared content must be absent, so a refusal with the right status
    // that still leaks the file would fail.
    EXPECT_EQ(response->body.find("报告</p>"), std::string::npos) << c.what;
  }

  // A report removed since is named in the refusal.
  std::filesystem::remove(report);
  // The path is still remembered as a report, which is why the answer can say that the file is
  // gone.
  auto gone = fetch(report, session_);
  ASSERT_TRUE(gone);
  EXPECT_EQ(gone->status, 404);
  EXPECT_NE(gone->body.find("已不存在"), std::string::npos);
  std::filesystem::remove_all(folder);
}

TEST_F(ServeTransportTest, APortInUseIsRefusedWithItsNumber) {
  ServeOptions options;
  options.port = server_->port();
  ServeTransport second(table_, PageFiles(shell_fixture_page_files()), options);
  try {
    second.bind();
    // Reached only when bind() did not throw; without it, a second server sharing the port would
    // pass unnoticed.
    ADD_FAILURE() << "bound a port in use";
  } catch (const std::runtime_error& error) {
    EXPECT_NE(std::string(error.what()).find("端口 " + std::to_string(options.port)),
              std::string::npos)
        << error.what();
  }
}

TEST_F(ServeTransportTest, TheStartPageLeadsToTheAddressAndIsPrivate) {
  const std::filesystem::path page = server_->write_start_page();
  struct stat status {};
  ASSERT_EQ(::stat(page.c_str(), &status), 0);
  // The mask drops the file type bits and leaves the permissions. Only the owner may read the
  // page, because the address in it opens the session.
  EXPECT_EQ(status.st_mode & 0777, 0600U);
  ASSERT_EQ(::stat(page.parent_path().c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 0777, 0700U);
  std::ifstream input(page);
  const std::string text{std::istreambuf_iterator<char>(input), {}};
  EXPECT_NE(text.find("url=" + server_->start_address()), std::string::npos) << text;
}

// The load test: idle connections, connections that trickle their request
// head a line at a time, and more event streams than a page ever opens, all
// at once; the server keeps answering, closes the slow ones at their
// deadline and refuses connections beyond its bound. Limits are scaled down
// so the test takes seconds.
TEST_F(ServeTransportTest, IdleTricklingAndStreamingConnectionsDoNotStallAnswers) {
  stop();
  ConnectionLimits limits;
  limits.max_connections = 24;
  limits.request_deadline = 1500ms;
  limits.body_deadline = 1500ms;
  start(limits);

  std::vector<std::unique_ptr<RawConnection>> idle;
  std::vector<std::unique_ptr<RawConnection>> trickling;
  // Six idle and six trickling connections make 12 of the 24 allowed, before any event stream is
  // opened.
  for (int index = 0; index < 6; ++index) {
    idle.push_back(std::make_unique<RawConnection>(server_->port()));
    trickling.push_back(std::make_unique<RawConnection>(server_->port()));
    // The request line is complete but no blank line follows, so the head stays unfinished however
    // many header lines are added.
    trickling.back()->send("GET / HTTP/1.1\r\n");
  }
  std::vector<std::unique_ptr<httplib::Client>> stream_clients;
  std::vector<std::thread> streams;
  for (std::size_t index = 0; index < kMaxEventStreams + 4; ++index) {
    stream_clients.push_back(std::make_unique<httplib::Client>("127.0.0.1", server_->port()));
    // The client pointer is captured by value because stream_clients keeps growing while the
    // earlier threads run; a reference into the vector could dangle.
    streams.emplace_back([&, client = stream_clients.back().get()] {
      client->Get("/bridge/events", session_, [](const char*, std::size_t) { return true; });
    });
  }

  const auto trickle = [&] {
    for (auto& connection : trickling) connection->send("X-Slow: 1\r\n");
  };
  // Ten rounds with pauses of 100 ms take about 1 s, and the wait after them adds 1.5 s, so the
  // slow connections are then at least 2.5 s old against a deadline of 1.5 s.
  for (int round = 0; round < 10; ++round) {
    trickle();
    auto response = post("/bridge/call/probe_echo", R"({"value":1})");
    ASSERT_TRUE(response) << "no answer in round " << round;
    EXPECT_EQ(response->status, 200);
    std::this_thread::sleep_for(100ms);
  }

  // Past the deadline the slow connections have been closed by the server.
  std::this_thread::sleep_for(limits.request_deadline);
  // The result of these writes is ignored, since they may well meet a closed socket. The receive()
  // calls below are what detect the close.
  trickle();
  for (auto& connection : trickling) {
    connection->receive(500ms);
    EXPECT_TRUE(connection->closed_by_server());
  }
  for (auto& connection : idle) {
    connection->receive(100ms);
    EXPECT_TRUE(connection->closed_by_server());
  }
  // The 12 slow connections must be gone, and the 4 surplus streams cannot all have kept a place:
  // that alone would give kMaxEventStreams + 4.
  EXPECT_LE(server_->open_connections(), kMaxEventStreams + 2);

  // The stream receivers always return true, so their requests end only when the server does;
  // joining before stop() would hang.
  stop();
  for (auto& stream : streams) stream.join();
}

TEST_F(ServeTransportTest, ConnectionsBeyondTheBoundAreRefusedAtOnce) {
  stop();
  ConnectionLimits limits;
  limits.max_connections = 4;
  limits.request_deadline = 5000ms;
  start(limits);
  // The start request's connection may still be open: it counts too.
  client_->stop();
  // Gives the server time to notice that the client has closed, so that all 4 places are free for
  // the connections below.
  std::this_thread::sleep_for(100ms);

  const std::string request = "GET / HTTP/1.1\r\nHost: " + host() + "\r\nCookie: " + session_.begin()->second + "\r\n\r\n";
  std::vector<std::unique_ptr<RawConnection>> held;
  for (std::size_t index = 0; index < limits.max_connections; ++index) {
    held.push_back(std::make_unique<RawConnection>(server_->port()));
    ASSERT_TRUE(held.back()->send(request));
    // The answered connection stays open and keeps its place. receive() therefore waits its full
    // 300 ms, about 1.2 s for all four, well within the deadline of 5 s.
    EXPECT_TRUE(held.back()->receive(300ms).starts_with("HTTP/1.1 200"));
  }
  for (int index = 0; index < 3; ++index) {
    RawConnection extra(server_->port());
    ASSERT_TRUE(extra.send(request));
    const std::string answer = extra.receive(2000ms);
    EXPECT_TRUE(answer.starts_with("HTTP/1.1 503")) << answer;
    EXPECT_TRUE(extra.closed_by_server());
  }
  // The refused connections must not be counted, so the number equals the bound exactly.
  EXPECT_EQ(server_->open_connections(), limits.max_connections);

  // Once they go, the server answers again.
  held.clear();
  // The server learns of the closed sockets with a short delay; asking at once could still meet a
  // full house and a 503.
  std::this_thread::sleep_for(300ms);
  auto response = post("/bridge/call/probe_echo", R"({"value":1})");
  ASSERT_TRUE(response);
  EXPECT_EQ(response->status, 200);
}

// A local process without the session's cookie: whatever it sends, the
// server answers and closes after at most a small head, reads no body, and
// holds none of the page's slots however many connections it keeps open
// and reopens.
TEST_F(ServeTransportTest, ClientsWithoutTheSessionAreRefusedUnreadAndCannotStarveThePage) {
  stop();
  ConnectionLimits limits;
  limits.max_connections = 4;
  // Connections not yet admitted have a bound of their own, 3 here, apart from the 4 places of
  // admitted ones. The flood below may fill the first without touching the second.
  limits.max_unadmitted = 3;
  limits.admission_deadline = 1000ms;
  start(limits);

  struct Case {
    std::string sent;
    std::string status_line;  // empty: closed without an answer is fine too
    const char* why;
  };
  const std::string body(256 << 10, 'x');
  const Case cases[] = {
      {"POST /bridge/call/probe_echo HTTP/1.1\r\nHost: " + host() + "\r\nContent-Length: 540000000\r\n\r\n" + body,
       "HTTP/1.1 403", "a large body without the cookie"},
      {"POST /bridge/call/probe_echo HTTP/1.1\r\nHost: " + host() + "\r\nTransfer-Encoding: chunked\r\n\r\n" +
           "100000\r\n" + body,
       "HTTP/1.1 403", "a chunked body without the cookie"},
      {"GET / HTTP/1.1\r\nHost: " + host() + "\r\n" + [] {
         std::string lines;
         // Each line is a little over 400 bytes, so 100 of them pass 40 KB. No blank line follows
         // them, so the 431 must come from the size alone and not from judging a finished head.
         for (int k = 0; k < 100; ++k) lines += "X-Filler-" + std::to_string(k) + ": " + std::string(400, 'y') + "\r\n";
         return lines;
       }(),
       "HTTP/1.1 431", "40 KB of header lines"},
      {"GET / HTTP/1.1\r\nHost: rebound.example:" + std::to_string(server_->port()) + "\r\n\r\n", "HTTP/1.1 403",
       "another host"},
      {"GET / HTTP/1.1\r\nHost: " + host(), "", "a head never finished"},
  };
  for (const Case& c : cases) {
    RawConnection connection(server_->port());
    ASSERT_TRUE(connection.connected());
    // The result is not checked: the server may answer and close before the 256 KB body has been
    // taken, which is what the test wants.
    connection.send(c.sent);
    // The unfinished head is closed only when its admission deadline of 1 s runs out, so the wait
    // goes 1 s beyond it.
    const std::string answer = connection.receive(limits.admission_deadline + 1000ms);
    EXPECT_TRUE(connection.closed_by_server()) << c.why;
    if (!c.status_line.empty()) {
      EXPECT_TRUE(answer.starts_with(c.status_line)) << c.why << ": " << answer.substr(0, 80);
    }
  }

  // Many more silent connections than either bound, reopened as they close,
  // while the page calls: every call is answered.
  std::atomic<bool> flooding{true};
  std::thread flood([&] {
    std::vector<std::unique_ptr<RawConnection>> open;
    while (flooding) {
      open.push_back(std::make_unique<RawConnection>(server_->port()));
      // Dropping the oldest closes its socket. With a new connection about every 5 ms and 40 kept,
      // each lives for roughly 200 ms, so fresh ones keep pressing for places.
      if (open.size() > 40) open.erase(open.begin());
      std::this_thread::sleep_for(5ms);
    }
  });
  int answered = 0;
  for (int round = 0; round < 30; ++round) {
    auto response = post("/bridge/call/probe_echo", R"({"value":1})");
    // Counted here and asserted after the join: an ASSERT inside the loop could leave the test
    // while the flood thread is still running.
    if (response && response->status == 200) ++answered;
    std::this_thread::sleep_for(20ms);
  }
  flooding = false;
  flood.join();
  EXPECT_EQ(answered, 30);
}

}  // namespace
}  // namespace tabrivo::app::serve
