// The program's side of the window without a window: a fake native window
// runs posted work when the test pumps it and records the scripts it is
// given, so every path of the bridge runs without GTK.
#include "app/window/window_bridge.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <deque>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>

#include <unistd.h>

#include "app/task_runtime.h"
#include "app/window/window.h"
#include "common/json.h"
#include "probe_commands.h"
#include "store/conversion_store.h"

// Declared at global scope, outside the namespaces below, because the definition it links to is
// there; inside tabrivo::app it would name a different function.
std::span<const tabrivo::app::EmbeddedFile> shell_fixture_page_files();

namespace tabrivo::app {
namespace {

using namespace std::chrono_literals;

// Work may be posted from any thread but runs only inside pump_until, on the thread that calls it.
// The mutex guards the queue and the recorded scripts; `closed` is a plain flag without that
// protection. The two choosers answer before they return.
class FakeWindow final : public NativeWindow {
 public:
  // Only queues the work and wakes a waiting pump; nothing runs here, so a caller on a pool thread
  // never runs window work itself.
  void post(std::function<void()> work) override {
    std::lock_guard lock(mutex_);
    posted_.push_back(std::move(work));
    changed_.notify_all();
  }
  void run_script(std::string script) override {
    std::lock_guard lock(mutex_);
    scripts_.push_back(std::move(script));
  }
  // Answers inside the call with one fixed folder, which the "shell call" case below expects back
  // as ["/chosen"].
  void choose_folders(FolderRequest,
                      std::function<void(std::optional<std::vector<std::string>>)> done) override {
    done(std::vector<std::string>{"/chosen"});
  }
  void choose_save_path(SaveRequest, std::function<void(std::optional<std::string>)> done) override {
    done(std::nullopt);
  }
  void close_window() override { closed = true; }

  // Runs what was posted (on this thread, as the window's thread would)
  // until `done` holds; false after 10 s without.
  template <typename Done>
  bool pump_until(Done done) {
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (true) {
      std::deque<std::function<void()>> work;
      {
        std::unique_lock lock(mutex_);
        // The predicate makes work queued before the wait return at once. The 10 ms limit lets
        // `done` be asked again even when nothing is posted, since its condition may change
        // without a post.
        changed_.wait_for(lock, 10ms, [&] { return !posted_.empty(); });
        // Takes the whole queue under the lock and runs it after the lock is released. An item may
        // call post or run_script, which take the same non-recursive mutex and would deadlock.
        // Work posted meanwhile waits for the next round.
        work.swap(posted_);
      }
      for (auto& item : work) item();
      // Asked before the deadline is checked, so at least one round of work always runs and a
      // condition met in the last round still counts.
      if (done()) return true;
      if (std::chrono::steady_clock::now() > deadline) return false;
    }
  }

  // Returns a copy, so the caller can walk it while more scripts are being recorded.
  std::vector<std::string> scripts() {
    std::lock_guard lock(mutex_);
    return scripts_;
  }

  bool closed = false;

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<std::function<void()>> posted_;
  std::vector<std::string> scripts_;
};

struct Reply {
  bool accepted = false;
  std::string text;
};

class WindowBridgeTest : public ::testing::Test {
 protected:
  // gtest builds a new fixture for each test, so the ready state, uploads and blobs of one test
  // never reach another.
  WindowBridgeTest() {
    testing::register_probe_commands(table_);
    bridge_.attach(window_);
  }

  // Sends one message and waits for its reply, running posted work meanwhile.
  Reply send(PageMessage message) {
    // Both are shared with the callback because it can outlive this call: after a timeout a late
    // reply still writes to live memory. The mutex is there because the reply may arrive on
    // another thread than the one pumping.
    auto reply = std::make_shared<std::optional<Reply>>();
    auto mutex = std::make_shared<std::mutex>();
    bridge_.page_message(std::move(message), [reply, mutex](bool accepted, std::string text) {
      std::lock_guard lock(*mutex);
      *reply = Reply{accepted, std::move(text)};
    });
    const bool answered = window_.pump_until([&] {
      std::lock_guard lock(*mutex);
      return reply->has_value();
    });
    // An EXPECT, because ASSERT cannot be used in a function that returns a value. After a timeout
    // the caller gets a rejected reply with the text "no reply".
    EXPECT_TRUE(answered) << "no reply";
    std::lock_guard lock(*mutex);
    return reply->value_or(Reply{false, "no reply"});
  }

  // Sets only the command and its arguments. A test that sends the arguments as an upload passes
  // none here and names the upload afterwards.
  static PageMessage call(std::string name, std::string args) {
    PageMessage message;
    message.call = std::move(name);
    message.args = std::move(args);
    return message;
  }

  // The scripts that delivered events, as their bridge messages.
  std::vector<Json> delivered() {
    std::vector<Json> messages;
    constexpr std::string_view prefix = "window.__tabrivoBridge.deliver(";
    for (const std::string& script : window_.scripts()) {
      EXPECT_TRUE(script.starts_with(prefix) && script.ends_with(");")) << script;
      // Cuts off the prefix and the two closing characters, so deliver({"event":"a"}); leaves
      // {"event":"a"}.
      messages.push_back(Json::parse(
          script.substr(prefix.size(), script.size() - prefix.size() - 2)));
    }
    return messages;
  }

  // The order matters: the table is built from the runtime and the store, and the bridge from the
  // table. Destruction runs backwards, so the bridge goes first and the runtime last.
  TaskRuntime tasks_{2};
  store::ConversionStore store_;
  CommandTable table_{tasks_, store_};
  FakeWindow window_;
  WindowBridge bridge_{table_, PageFiles(shell_fixture_page_files())};
};

TEST_F(WindowBridgeTest, RoutesEachKindOfMessage) {
  PageMessage ready;
  ready.ready = true;
  PageMessage shell;
  shell.shell = "choose_folders";
  // Names an upload for which no part was sent, so the call must be refused although the command
  // exists.
  PageMessage unknown_upload = call("probe_echo", "");
  unknown_upload.upload = "never-sent";
  struct Case {
    const char* name;
    PageMessage message;
    bool accepted;
    std::string text;  // the reply, or the start of the rejection
  };
  const std::vector<Case> cases = {
      {"ready", ready, true, "null"},
      {"call on the event loop", call("probe_echo", R"({"value":[1,"二"]})"), true, R"([1,"二"])"},
      {"call on the task pool", call("probe_task_echo", R"({"value":7})"), true, "7"},
      {"unknown command", call("no_such_command", "{}"), false, ""},
      {"arguments not JSON", call("probe_echo", "{"), false, ""},
      {"shell call", shell, true, R"(["/chosen"])"},
      {"upload never sent", unknown_upload, false, "bridge call names no upload"},
      {"nothing to call", PageMessage{}, false, "bridge message names no call"},
  };
  // The cases share one bridge and run in order, each waiting for its reply before the next is
  // sent.
  for (const Case& test : cases) {
    const Reply reply = send(test.message);
    EXPECT_EQ(reply.accepted, test.accepted) << test.name << ": " << reply.text;
    if (test.accepted) {
      // Both sides are parsed, so spacing and escaping in the reply do not matter. Rejections are
      // plain text and are compared only by how they start.
      EXPECT_EQ(Json::parse(reply.text), Json::parse(test.text)) << test.name;
    } else {
      EXPECT_TRUE(reply.text.starts_with(test.text)) << test.name << ": " << reply.text;
    }
  }
}

TEST_F(WindowBridgeTest, LargeArgumentComesInPartsAndIsParsedOffTheWindowThread) {
  const std::string value(200 * 1024, 'x');
  // The wrapper {"value":"..."} adds 12 characters to the 204800, which makes 204812: three parts
  // of 65536 and a last one of 8204. substr shortens the last part by itself.
  const std::string args = Json{{"value", value}}.dump();
  for (std::size_t offset = 0; offset < args.size(); offset += 64 * 1024) {
    PageMessage part;
    part.part = "upload-1";
    part.text = args.substr(offset, 64 * 1024);
    // Waits until a part is accepted before sending the next, so the parts arrive in order.
    EXPECT_TRUE(send(part).accepted);
  }
  PageMessage whole = call("probe_echo", "");
  // Refers to the collected parts by the name they were sent under, in place of inline arguments.
  whole.upload = "upload-1";
  const Reply reply = send(whole);
  ASSERT_TRUE(reply.accepted) << reply.text;
  EXPECT_EQ(Json::parse(reply.text), Json(value));
  // The parts are handed over once.
  EXPECT_EQ(send(whole).text, "bridge call names no upload");
}

TEST_F(WindowBridgeTest, EventsWaitForTheReadyPageAndLargeOnesBecomeOneShotBlobs) {
  // The command succeeds before the page is ready; only the delivery of its two events is held
  // back.
  EXPECT_TRUE(send(call("probe_emit", R"({"event":"probe_tick","count":2})")).accepted);
  // Nothing reaches a page that has not said it is ready.
  std::this_thread::sleep_for(200ms);
  EXPECT_TRUE(window_.scripts().empty());

  PageMessage ready;
  ready.ready = true;
  send(ready);
  // The reply to the ready message does not show that the held events have been delivered, so the
  // test pumps until both scripts are there.
  ASSERT_TRUE(window_.pump_until([&] { return window_.scripts().size() >= 2; }));
  // 3000 rows of 4 columns make 12000 cells, enough for the event to carry a blob name instead of
  // its payload.
  ASSERT_TRUE(send(call("probe_grid", R"({"rows":3000,"columns":4})")).accepted);
  ASSERT_TRUE(window_.pump_until([&] { return window_.scripts().size() >= 3; }));
  const std::vector<Json> messages = delivered();
  // Must stop the test on failure, since the messages are indexed below.
  ASSERT_EQ(messages.size(), 3u);
  // The payload is the tick's number, 0 then 1, so this also checks that held events keep their
  // order.
  for (int index = 0; index < 2; ++index) {
    EXPECT_EQ(messages[index]["event"], "probe_tick");
    EXPECT_EQ(messages[index]["payload"], index);
  }
  EXPECT_EQ(messages[2]["event"], "probe_grid");
  ASSERT_TRUE(messages[2].contains("blob")) << messages[2].dump();
  const std::string blob_path = "/bridge/blob/" + messages[2]["blob"].get<std::string>();

  const PageResponse blob = bridge_.page_request(blob_path);
  EXPECT_EQ(blob.status, 200);
  EXPECT_EQ(blob.content_type, "application/json");
  EXPECT_EQ(Json::parse(blob.content), Json::parse(testing::probe_grid_json(3000, 4)));
  // The first request used the blob up, so the same path is now unknown.
  EXPECT_EQ(bridge_.page_request(blob_path).status, 404);

  // A new document is not ready until it says so.
  bridge_.page_loading();
  EXPECT_TRUE(send(call("probe_emit", R"({"event":"probe_tick","count":1})")).accepted);
  std::this_thread::sleep_for(200ms);
  // Still the three scripts from before: the new tick was accepted but is held for the new
  // document.
  EXPECT_EQ(window_.scripts().size(), 3u);
}

TEST_F(WindowBridgeTest, ServesThePageFiles) {
  const PageResponse start = bridge_.page_request("/");
  EXPECT_EQ(start.status, 200);
  EXPECT_NE(start.content.find("<title>Probe</title>"), std::string::npos);
  // Compares only the nine characters of "text/html", so a charset may follow.
  EXPECT_EQ(start.content_type.substr(0, 9), "text/html");
  EXPECT_EQ(bridge_.page_request("/missing.js").status, 404);
  EXPECT_EQ(bridge_.page_request("/bridge/blob/unknown").status, 404);
}

TEST_F(WindowBridgeTest, KeepsTheViewOnItsOwnPages) {
  // (Web addresses would open the browser; they are left to the window tests.)
  const struct {
    const char* address;
    bool new_window;
    bool allowed;
  } cases[] = {
      {"tabrivo://app/index.html", false, true},
      {"tabrivo://app/index.html#/home", false, true},
      {"tabrivo://app/index.html", true, false},
      {"tabrivo://other/index.html", false, false},
      {"file:///etc/passwd", false, false},
      {"about:blank", false, false},
      {"", false, false},
  };
  // The address alone does not decide: the program's own index page may load in the view but is
  // refused as a new window.
  for (const auto& test : cases) {
    EXPECT_EQ(bridge_.may_navigate(test.address, test.new_window), test.allowed)
        << test.address << (test.new_window ? " (new window)" : "");
  }
}

TEST(WindowBridgeIcons, HandsOverEveryCarriedPictureAsPng) {
  TaskRuntime tasks{1};
  store::ConversionStore store;
  CommandTable table{tasks, store};
  WindowBridge bridge{table, PageFiles(shell_fixture_page_files())};
  const std::vector<std::string> pictures = bridge.icon_pictures();
  EXPECT_EQ(pictures.size(), 8u);
  // A PNG file starts with the byte 0x89 and then the letters PNG, so the comparison skips the
  // first byte.
  for (const std::string& png : pictures) EXPECT_EQ(png.substr(1, 3), "PNG");
}

// The loader refuses what is not this program's window module, saying
// which file it tried, before any window code runs.
TEST(WindowModuleLoader, RefusesWhatIsNotThisProgramsModule) {
  // The process id keeps test runs going on at the same time out of each other's folder.
  const auto folder = std::filesystem::temp_directory_path() /
                      ("window_loader_test_" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  // The temporary stream is closed at the end of this statement, so the text is on file before the
  // loader tries it.
  std::ofstream(folder / "text.so") << "not a shared object";
  const struct {
    const char* name;
    std::filesystem::path file;
    std::string message;
  } cases[] = {
      {"missing file", folder / "missing.so", "cannot load the window module"},
      {"not a shared object", folder / "text.so", "cannot load the window module"},
      {"module of another version", TABRIVO_STALE_WINDOW_MODULE, "another version"},
      {"shared object without the entry", TABRIVO_NO_ENTRY_WINDOW_MODULE, "another version"},
  };
  TaskRuntime tasks{1};
  store::ConversionStore store;
  CommandTable table{tasks, store};
  for (const auto& test : cases) {
    try {
      run_window(table, PageFiles(shell_fixture_page_files()), {}, test.file);
      // Records the failure without leaving the loop, so the remaining modules are still tried.
      ADD_FAILURE() << test.name << ": loaded";
    } catch (const std::runtime_error& error) {
      const std::string text = error.what();
      EXPECT_NE(text.find(test.message), std::string::npos) << test.name << ": " << text;
      EXPECT_NE(text.find(test.file.string()), std::string::npos) << test.name << ": " << text;
    }
  }
  std::filesystem::remove_all(folder);
}

TEST(WindowModuleLoader, LooksBesideTheProgramThenInItsPrivateLibraryFolder) {
  const auto candidates = window_module_candidates();
  ASSERT_EQ(candidates.size(), 2u);
  // Resolves the link to the running executable, so the expected folder does not depend on the
  // working directory or on how the program was started.
  const auto program = std::filesystem::canonical("/proc/self/exe").parent_path();
  EXPECT_EQ(candidates[0], program / "tabrivo-window.so");
  // <prefix>/lib[/<arch>]/tabrivo/, from <prefix>/bin.
  const std::string installed =
      candidates[1].lexically_relative(program.parent_path()).generic_string();
  // With the program in /usr/bin the path is taken relative to /usr, so
  // /usr/lib/tabrivo/tabrivo-window.so becomes lib/tabrivo/tabrivo-window.so. Checking only the
  // start and the end leaves room for an architecture folder between them.
  EXPECT_TRUE(installed.starts_with("lib/")) << installed;
  EXPECT_TRUE(installed.ends_with("/tabrivo/tabrivo-window.so")) << installed;
}

}  // namespace
}  // namespace tabrivo::app
