// The browser mode: the embedded pages and the command table over HTTP on
// 127.0.0.1, for tests and for users who prefer a browser.
//
//   GET  /<token>/...                  the page files (index.html first)
//   POST /<token>/bridge/call/<name>   body: the argument object as JSON text;
//                                      200 + reply JSON, or 422 + rejection text
//   GET  /<token>/bridge/events        Server-Sent Events, one bridge message
//                                      each (see bridge/event_relay.h)
//   GET  /<token>/bridge/blob/<id>     a large event payload, once
//   POST /<token>/bridge/shell/<name>  app_data_folder, close
// Every request passes the checks of serve/request_guard.h first.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "app/bridge/blob_store.h"
#include "app/bridge/event_relay.h"
#include "app/command_table.h"
#include "app/pages/page_files.h"

namespace httplib {
class Server;
}

namespace tabrivo::app::serve {

struct ServeOptions {
  int port = 0;       // 0: any free port
  std::string token;  // empty: a new random token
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

  // Binds 127.0.0.1. Throws std::runtime_error when the port is taken.
  void bind();
  int port() const noexcept { return port_; }
  const std::string& token() const noexcept { return options_.token; }
  // http://127.0.0.1:<port>/<token>/
  std::string start_address() const;

  // Serves until the page closes the program or stop() is called.
  void run();
  // Safe from any thread.
  void stop();

  EventSink& events() noexcept { return relay_; }

 private:
  struct Subscriber {
    std::deque<std::string> messages;
  };

  void add_routes();
  void deliver(std::string message);

  CommandTable& table_;
  PageFiles pages_;
  ServeOptions options_;
  int port_ = 0;
  std::unique_ptr<httplib::Server> server_;
  BlobStore blobs_;
  EventRelay relay_;

  std::mutex mutex_;  // guards everything below
  std::condition_variable changed_;
  std::vector<std::shared_ptr<Subscriber>> subscribers_;
  std::deque<std::string> undelivered_;  // events sent while no page listens
  bool stopping_ = false;
};

}  // namespace tabrivo::app::serve
