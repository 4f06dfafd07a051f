// Keeps a few slow, idle or greedy connections from stalling the browser
// mode. cpp-httplib serves each connection on a thread of its task queue and
// only bounds the wait for each single read, so a client that sends a header
// line every few seconds, or holds an event stream open, would keep a thread
// for ever; with a fixed pool a handful of them stops every answer. This task
// queue instead
//   - gives every connection a thread of its own, up to max_connections open
//     at once; a connection beyond that is answered 503 and closed,
//   - gives a connection request_deadline from its start (or from the end of
//     its previous answer) to deliver a whole request head, and
//     body_deadline from then to deliver its body, and closes it otherwise,
//   - lets an event stream (marked streaming) stay open without deadline,
//   - admits a new connection only once its first request head, read
//     without taking it from the socket (MSG_PEEK), passes `admission`:
//     until then it is one of at most max_unadmitted (a newcomer past that
//     closes the one that has waited longest), has admission_deadline to
//     send at most max_head_bytes of head, and the library reads nothing of
//     it; a refused one is answered and closed unread. A local process
//     without the session's cookie thus holds none of the max_connections
//     slots of the page and makes the server read no more than a head.
// cpp-httplib 0.11 hands its task queue only a closure, not the connection's
// socket: the guarded server (guarded_server.h) gives the guard each socket
// before anything is read from it and takes it back before closing it.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "app/serve/connection_socket.h"

namespace tabrivo::app::serve {

struct ConnectionLimits {
  // Every client is on the loopback address, so this bounds each client too.
  std::size_t max_connections = 32;
  std::chrono::milliseconds request_deadline{10'000};
  std::chrono::milliseconds body_deadline{60'000};
  // Connections not yet admitted: fewer, faster, small heads.
  std::size_t max_unadmitted = 8;
  std::chrono::milliseconds admission_deadline{2'000};
  std::size_t max_head_bytes = 16 * 1024;
};

// Given a connection's first request head (request line and headers with
// the blank line), the whole response to refuse it with, or nothing to
// serve it.
using AdmissionCheck = std::function<std::optional<std::string>(std::string_view head)>;

class ConnectionGuard {
 public:
  explicit ConnectionGuard(ConnectionLimits limits);
  ~ConnectionGuard();
  ConnectionGuard(const ConnectionGuard&) = delete;
  ConnectionGuard& operator=(const ConnectionGuard&) = delete;

  // Set before the first connection; without one every connection is admitted.
  void set_admission(AdmissionCheck admission) { admission_ = std::move(admission); }

  // Runs `serve` (the listener's closure for the connection it has just
  // accepted) on a thread of its own.
  void start(std::function<void()> serve);
  // The guarded server's calls, on that thread. begin() before the library
  // reads anything: registers the connection and, unless it is refused at
  // once, waits for and checks its first head. False when it was refused
  // (answered and shut down): the server then closes it unread. end()
  // before the server closes the socket.
  bool begin(Socket socket);
  void end(Socket socket);
  // Waits until every connection's thread has ended.
  void wait_for_all();
  // Ends every open connection's reads and writes (the server is stopping).
  void close_all();

  // Phases of the connection whose peer has this port (Request::remote_port):
  void request_read(int peer_port);   // head read: the body is due next
  void handling(int peer_port);       // no deadline while we work
  void streaming(int peer_port);      // an event stream: no deadline
  void answered(int peer_port);       // the next request is due

  std::size_t open_connections() const;

  // The sweep interval; every sweep also runs `on_sweep` (if set) on the
  // guard's own thread.
  static constexpr std::chrono::milliseconds kSweepInterval{250};
  void set_on_sweep(std::function<void()> on_sweep);

 private:
  using Clock = std::chrono::steady_clock;
  struct Connection {
    Socket socket{};
    bool refused = false;
    bool admitted = false;
    Clock::time_point deadline = Clock::time_point::max();
  };

  // Waits for the first head and checks it; false when the connection was
  // answered and shut down instead.
  bool admit(int peer_port, Socket socket);
  void refuse_connection(int peer_port, Socket socket, std::string_view response);

  std::size_t open_connections_locked() const;
  std::size_t admitted_connections_locked() const;
  std::size_t unadmitted_connections_locked() const;
  void set_deadline(int peer_port, Clock::time_point deadline);
  void sweep_loop();

  const ConnectionLimits limits_;
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::map<int, Connection> by_peer_port_;
  std::size_t threads_ = 0;
  bool stopping_ = false;
  std::function<void()> on_sweep_;
  AdmissionCheck admission_;
  std::thread sweeper_;
};

}  // namespace tabrivo::app::serve
