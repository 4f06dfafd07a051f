/*
 * Bounds the number of open connections and the time they may take to send a request. start() runs
 * the serving work on detached, counted threads; begin() registers a socket under its peer port
 * and, if an admission check is set, holds it in admit() until a complete request head passes. The
 * calls that report a request's progress then move the connection's deadline, and end() erases the
 * entry. A sweep thread shuts down overdue sockets. mutex_ guards the map, the thread count and
 * the stop flag, and changed_ announces changes to the last two.
 */
#include "app/serve/connection_guard.h"

#include <fmt/format.h>

#include <string>
#include <string_view>

#include "common/log.h"

namespace tabrivo::app::serve {
namespace {

namespace sockets = connection_socket;

// A zero length and "close" tell the client to expect neither a body nor another answer on this
// connection.
constexpr std::string_view kBusy =
    "HTTP/1.1 503 Service Unavailable\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
constexpr std::string_view kHeadTooLarge =
    "HTTP/1.1 431 Request Header Fields Too Large\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
constexpr std::string_view kHeadTooSlow =
    "HTTP/1.1 408 Request Timeout\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";

}  // namespace

// The sweep thread uses the other members from the moment it starts, so they must be declared
// before sweeper_.
ConnectionGuard::ConnectionGuard(ConnectionLimits limits)
    : limits_(limits), sweeper_([this] { sweep_loop(); }) {}

// Serving threads go first, since they still use mutex_ and changed_. The sweep keeps running
// meanwhile, so an overdue connection cannot hold up the wait.
ConnectionGuard::~ConnectionGuard() {
  wait_for_all();
  {
    const std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  sweeper_.join();
}

void ConnectionGuard::set_on_sweep(std::function<void()> on_sweep) {
  const std::lock_guard lock(mutex_);
  on_sweep_ = std::move(on_sweep);
}

void ConnectionGuard::start(std::function<void()> serve) {
  {
    const std::lock_guard lock(mutex_);
    // Counted before the thread exists; otherwise wait_for_all() could see zero while a thread is
    // about to start.
    ++threads_;
  }
  std::thread([this, serve = std::move(serve)] {
    serve();
    // Held until after the notification, so a waiting destructor cannot go on and destroy changed_
    // while it is being used here.
    const std::lock_guard done(mutex_);
    --threads_;
    changed_.notify_all();
  }).detach();
}

bool ConnectionGuard::begin(Socket socket) {
  const int peer_port = sockets::ports_of(socket).second;
  // Reset before we look at it: nothing to serve.
  if (peer_port < 0) return false;
  std::unique_lock lock(mutex_);
  Connection& connection = by_peer_port_[peer_port];
  connection.socket = socket;
  // Without an admission check a connection counts as admitted at once and gets the longer-term
  // request deadline.
  connection.admitted = !admission_;
  connection.deadline =
      Clock::now() + (connection.admitted ? limits_.request_deadline : limits_.admission_deadline);
  // The new entry is already in the map and counts itself: with a limit of 2, the third connection
  // makes 3 > 2 and is refused.
  connection.refused = connection.admitted && open_connections_locked() > limits_.max_connections;
  // Past the bound of connections still to show a head, the one that has
  // waited longest goes, not the newcomer: a page sends its head the
  // moment it connects and is admitted at once, while connections held
  // open without one can never keep it out.
  if (!connection.admitted && unadmitted_connections_locked() > limits_.max_unadmitted) {
    Connection* oldest = nullptr;
    for (auto& [port, other] : by_peer_port_) {
      if (&other == &connection || other.refused || other.admitted) continue;
      // Waiting entries all start with the same allowance, so the earliest deadline marks the
      // longest wait.
      if (oldest == nullptr || other.deadline < oldest->deadline) oldest = &other;
    }
    if (oldest != nullptr) {
      common::log_warning("browser mode: too many connections without a request, closing the oldest");
      // The thread serving that connection may be inside admit(): the shutdown wakes it, and the
      // flag stops it from being admitted.
      oldest->refused = true;
      sockets::shut_down(oldest->socket);
    }
  }
  if (connection.refused) {
    // Logging and sending happen without the lock, so a slow peer does not hold up other
    // connections.
    lock.unlock();
    common::log_warning(
        fmt::format("browser mode: {} connections open, refusing another", limits_.max_connections));
    sockets::send_now(socket, kBusy);
    sockets::shut_down(socket);
    return false;
  }
  if (connection.admitted) return true;
  lock.unlock();
  return admit(peer_port, socket);
}

// Searches by socket, so a connection whose port has since been taken over by a newer one does not
// erase the newer entry.
void ConnectionGuard::end(Socket socket) {
  const std::lock_guard lock(mutex_);
  for (auto entry = by_peer_port_.begin(); entry != by_peer_port_.end(); ++entry) {
    if (entry->second.socket == socket) {
      by_peer_port_.erase(entry);
      return;
    }
  }
}

// Only peeks, so the head stays in the socket for the server to read afterwards. Each round sees
// the data from its beginning again, which is why the buffer is not appended to.
bool ConnectionGuard::admit(int peer_port, Socket socket) {
  const auto deadline = Clock::now() + limits_.admission_deadline;
  // The extra byte shows when the limit is passed: with a limit of 8, 8 bytes without a blank line
  // keep waiting and 9 are refused.
  std::string head(limits_.max_head_bytes + 1, '\0');
  for (;;) {
    const long count = sockets::peek(socket, head.data(), head.size());
    if (count == 0 || count < -1) return false;  // closed or failed before a head: the library sees the end
    // A count of -1 means nothing has arrived yet and gives an empty view, so the loop goes on to
    // wait.
    const auto received = std::string_view(head.data(), count > 0 ? static_cast<std::size_t>(count) : 0);
    if (const std::size_t end = received.find("\r\n\r\n"); end != std::string_view::npos) {
      // Runs without the lock and gets the head including its blank line (the 4 bytes of
      // "\r\n\r\n"). A returned value is the response to refuse with.
      if (auto refusal = admission_(received.substr(0, end + 4))) {
        refuse_connection(peer_port, socket, *refusal);
        return false;
      }
      std::unique_lock lock(mutex_);
      const auto found = by_peer_port_.find(peer_port);
      // The lock was free until now, so begin() may have refused this connection as the oldest, or
      // the port may belong to another socket.
      if (found == by_peer_port_.end() || found->second.socket != socket || found->second.refused) return false;
      found->second.admitted = true;
      // Waiting connections do not use up this limit, so it is checked only now, with this
      // connection already counted.
      if (admitted_connections_locked() > limits_.max_connections) {
        // refuse_connection() takes mutex_ itself and would deadlock if it were still held.
        lock.unlock();
        common::log_warning(fmt::format("browser mode: {} connections open, refusing another",
                                        limits_.max_connections));
        refuse_connection(peer_port, socket, kBusy);
        return false;
      }
      found->second.deadline = Clock::now() + limits_.request_deadline;
      return true;
    }
    if (received.size() > limits_.max_head_bytes) {
      refuse_connection(peer_port, socket, kHeadTooLarge);
      return false;
    }
    // Wakes when more than what is already there has arrived, the peer
    // closes, or the deadline (the sweep also shuts the socket then).
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    const sockets::Waited waited = sockets::wait_for_more(socket, received.size(), left);
    if (waited == sockets::Waited::TimedOut) {
      refuse_connection(peer_port, socket, kHeadTooSlow);
      return false;
    }
    if (waited == sockets::Waited::Closed) {
      sockets::shut_down(socket);
      return false;
    }
  }
}

void ConnectionGuard::refuse_connection(int peer_port, Socket socket, std::string_view response) {
  {
    const std::lock_guard lock(mutex_);
    const auto found = by_peer_port_.find(peer_port);
    // Marked before sending, so the connection stops counting towards the limits at once; the
    // entry itself stays until end().
    if (found != by_peer_port_.end() && found->second.socket == socket) found->second.refused = true;
  }
  sockets::send_now(socket, response);
  // Nothing more is read: the server closes it unread.
  sockets::shut_down(socket);
}

void ConnectionGuard::wait_for_all() {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [this] { return threads_ == 0; });
}

// Shuts the sockets but leaves the entries, which end() removes.
void ConnectionGuard::close_all() {
  const std::lock_guard lock(mutex_);
  for (auto& entry : by_peer_port_) sockets::shut_down(entry.second.socket);
}

// A port without an entry is ignored, so a late report about an ended connection does no harm.
void ConnectionGuard::set_deadline(int peer_port, Clock::time_point deadline) {
  const std::lock_guard lock(mutex_);
  const auto found = by_peer_port_.find(peer_port);
  if (found != by_peer_port_.end()) found->second.deadline = deadline;
}

void ConnectionGuard::request_read(int peer_port) {
  set_deadline(peer_port, Clock::now() + limits_.body_deadline);
}
// The largest time point is never overdue, so the sweep leaves the connection alone while its
// answer is being made.
void ConnectionGuard::handling(int peer_port) { set_deadline(peer_port, Clock::time_point::max()); }
void ConnectionGuard::streaming(int peer_port) { set_deadline(peer_port, Clock::time_point::max()); }
// Starts a fresh allowance for the next request on the same connection.
void ConnectionGuard::answered(int peer_port) {
  set_deadline(peer_port, Clock::now() + limits_.request_deadline);
}

std::size_t ConnectionGuard::open_connections() const {
  const std::lock_guard lock(mutex_);
  return open_connections_locked();
}

// The caller must hold mutex_, as for the two counts below. Refused entries are left out although
// they are still in the map.
std::size_t ConnectionGuard::open_connections_locked() const {
  std::size_t count = 0;
  for (const auto& entry : by_peer_port_) count += entry.second.refused ? 0 : 1;
  return count;
}

std::size_t ConnectionGuard::admitted_connections_locked() const {
  std::size_t count = 0;
  for (const auto& entry : by_peer_port_) count += !entry.second.refused && entry.second.admitted ? 1 : 0;
  return count;
}

std::size_t ConnectionGuard::unadmitted_connections_locked() const {
  std::size_t count = 0;
  for (const auto& entry : by_peer_port_) count += !entry.second.refused && !entry.second.admitted ? 1 : 0;
  return count;
}

void ConnectionGuard::sweep_loop() {
  std::unique_lock lock(mutex_);
  // Returns true only when stopping. Threads that end also notify changed_, but the wait then goes
  // on, so a sweep comes once per interval and a connection may outlive its deadline by about that
  // long.
  while (!changed_.wait_for(lock, kSweepInterval, [this] { return stopping_; })) {
    const auto now = Clock::now();
    for (auto& [peer_port, connection] : by_peer_port_) {
      if (connection.deadline > now) continue;
      common::log_warning(
          fmt::format("browser mode: connection from port {} too slow, closed", peer_port));
      sockets::shut_down(connection.socket);
      // Keeps a connection that is still in the map from being logged and shut again at the next
      // sweep.
      connection.deadline = Clock::time_point::max();
    }
    if (on_sweep_) {
      // Copied under the lock and called without it, so the callback may use the guard itself and
      // set_on_sweep() may replace it meanwhile.
      const auto on_sweep = on_sweep_;
      lock.unlock();
      on_sweep();
      lock.lock();
    }
  }
}

}  // namespace tabrivo::app::serve
