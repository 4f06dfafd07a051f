// The browser mode: the embedded pages and the command table over HTTP on
// 127.0.0.1, for tests and for users who prefer a browser.
//
//   GET  /<token>/                     the start address, good once: sets the
//                                      session cookie and moves on to /
//   GET  /...                          the page files (index.html first)
//   POST /bridge/call/<name>           body: the argument object as JSON text;
//                                      200 + reply JSON, or 422 + rejection text
//   GET  /bridge/events                Server-Sent Events, one bridge message
//                                      each (see bridge/event_relay.h)
//   GET  /bridge/blob/<id>             a large event payload, once
//   POST /bridge/shell/<name>          app_data_folder, close, manual_address
//   GET  /manual/...                   the manual's pages (when given)
//   GET  /report?path=<path>           a check report a generation run of
//                                      this program wrote (no other file),
//                                      read-only, at most kMaxReportBytes
// Every request passes the checks of serve/request_guard.h first, and the
// connections are bounded by serve/connection_guard.h. Limits:
//   - a request body of at most kMaxBodyBytes, never compressed,
//   - at most kMaxEventStreams event streams (a newer one ends the oldest),
//   - a blob no page fetches within kBlobLifetime is dropped.
#pragma once

#include <chrono>
#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "app/bridge/blob_store.h"
#include "app/bridge/event_relay.h"
#include "app/command_table.h"
#include "app/pages/page_files.h"
#include "app/serve/connection_guard.h"

namespace httplib {
class Server;
struct Request;
}

namespace tabrivo::app::serve {

// Above the largest grid a cleaning is sent (the grid of a full sheet of a
// large journal is a few hundred megabytes) with room to spare.
inline constexpr std::size_t kMaxBodyBytes = std::size_t{1} << 30;
inline constexpr std::size_t kMaxEventStreams = 4;
inline constexpr std::chrono::seconds kBlobLifetime{120};
// The check reports list a bounded number of examples; far below this.
inline constexpr std::uintmax_t kMaxReportBytes = std::uintmax_t{64} << 20;

struct ServeOptions {
  int port = 0;       // 0: any free port
  std::string token;  // the start address's token; empty: a new random one
  ConnectionLimits limits;
  // The manual's pages, served under /manual/ and offered by the help button
  // when no display is there for the help viewer; none: not offered.
  std::optional<PageFiles> manual;
  // Called when the page closes the program; by default the server stops
  // and run() returns once its connections have ended.
  std::function<void()> on_close;
};

class ServeTransport {
 public:
  ServeTransport(CommandTable& table, PageFiles pages, ServeOptions options);
  ~ServeTransport();
  ServeTransport(const ServeTransport&) = delete;
  ServeTransport& operator=(const ServeTransport&) = delete;

  // Binds 127.0.0.1, never sharing the port with another program. Throws
  // std::runtime_error naming the port when it is taken.
  void bind();
  int port() const noexcept { return port_; }
  const std::string& token() const noexcept { return options_.token; }
  // http://127.0.0.1:<port>/<token>/; it works once.
  std::string start_address() const;
  // The session cookie's name (one per port: cookies do not tell ports apart).
  std::string cookie_name() const;
  // Writes a page (mode 0600, in the private working folder) that takes the
  // browser to the start address, and returns its path: opening the browser
  // on it keeps the token off every command line. Throws DisplayError.
  std::filesystem::path write_start_page() const;
  std::size_t open_connections() const { return connections_.open_connections(); }

  // Serves until the page closes the program or stop() is called.
  void run();
  // Safe from any thread.
  void stop();

  EventSink& events() noexcept { return relay_; }

 private:
  struct Subscriber {
    std::deque<std::string> messages;
    bool ended = false;  // a newer stream took its place
  };

  void add_routes();
  bool has_session(const httplib::Request& request) const;
  void deliver(std::string message);

  CommandTable& table_;
  PageFiles pages_;
  ServeOptions options_;
  int port_ = 0;
  std::string session_;  // the cookie's value
  std::atomic<bool> start_address_used_{false};
  std::unique_ptr<httplib::Server> server_;
  BlobStore blobs_;
  EventRelay relay_;
  // After blobs_: destroyed first, so its sweeps never outlive them.
  ConnectionGuard connections_;

  std::mutex mutex_;  // guards everything below
  std::condition_variable changed_;
  std::vector<std::shared_ptr<Subscriber>> subscribers_;
  std::deque<std::string> undelivered_;  // events sent while no page listens
  bool stopping_ = false;
};

}  // namespace tabrivo::app::serve
