#include "app/serve/connection_guard.h"

#include <arpa/inet.h>
#include <dirent.h>
#include <fcntl.h>
#include <fmt/format.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <string_view>

#include "common/log.h"

namespace tabrivo::app::serve {
namespace {

int port_of(const sockaddr_storage& address) {
  if (address.ss_family == AF_INET) {
    return ntohs(reinterpret_cast<const sockaddr_in&>(address).sin_port);
  }
  if (address.ss_family == AF_INET6) {
    return ntohs(reinterpret_cast<const sockaddr_in6&>(address).sin6_port);
  }
  return -1;
}

// The local and peer ports of a connected socket, or -1s.
std::pair<int, int> ports_of(int fd) {
  sockaddr_storage local{};
  sockaddr_storage peer{};
  socklen_t local_size = sizeof local;
  socklen_t peer_size = sizeof peer;
  if (::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &local_size) != 0 ||
      ::getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &peer_size) != 0) {
    return {-1, -1};
  }
  return {port_of(local), port_of(peer)};
}

constexpr std::string_view kBusy =
    "HTTP/1.1 503 Service Unavailable\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
constexpr std::string_view kHeadTooLarge =
    "HTTP/1.1 431 Request Header Fields Too Large\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
constexpr std::string_view kHeadTooSlow =
    "HTTP/1.1 408 Request Timeout\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";

void set_low_water_mark(int socket, std::size_t bytes) {
  const int value = static_cast<int>(bytes);
  ::setsockopt(socket, SOL_SOCKET, SO_RCVLOWAT, &value, sizeof value);
}

}  // namespace

ConnectionGuard::ConnectionGuard(ConnectionLimits limits)
    : limits_(limits), sweeper_([this] { sweep_loop(); }) {}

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

int ConnectionGuard::find_accepted_socket(unsigned long& inode) const {
  DIR* folder = ::opendir("/proc/self/fd");
  if (folder == nullptr) return -1;
  int found = -1;
  while (const dirent* entry = ::readdir(folder)) {
    const int fd = std::atoi(entry->d_name);
    if (fd <= 2 || fd == ::dirfd(folder)) continue;
    struct stat status {};
    if (::fstat(fd, &status) != 0 || !S_ISSOCK(status.st_mode)) continue;
    const auto [local_port, peer_port] = ports_of(fd);
    if (local_port != port_ || peer_port < 0) continue;
    const auto known = by_peer_port_.find(peer_port);
    if (known != by_peer_port_.end() && known->second.inode == status.st_ino) continue;
    found = fd;
    inode = status.st_ino;
    break;
  }
  ::closedir(folder);
  return found;
}

void ConnectionGuard::start(std::function<void()> serve) {
  std::unique_lock lock(mutex_);
  unsigned long inode = 0;
  const int socket = find_accepted_socket(inode);
  if (socket < 0) {
    // Cannot happen on Linux; serve it unguarded rather than drop it.
    common::log_warning("browser mode: accepted connection not found among our sockets");
  }
  const auto [local_port, peer_port] = socket >= 0 ? ports_of(socket) : std::pair{-1, -1};
  bool to_admit = false;
  if (socket >= 0) {
    Connection& connection = by_peer_port_[peer_port];
    if (connection.duplicate >= 0) ::close(connection.duplicate);
    // Known (by its inode) even when refused, so the next search passes it by.
    connection.duplicate = ::fcntl(socket, F_DUPFD_CLOEXEC, 0);
    connection.inode = inode;
    connection.admitted = !admission_;
    connection.deadline =
        Clock::now() + (connection.admitted ? limits_.request_deadline : limits_.admission_deadline);
    connection.refused = connection.admitted && open_connections_locked() > limits_.max_connections;
    // Past the bound of connections still to show a head, the one that has
    // waited longest goes, not the newcomer: a page sends its head the
    // moment it connects and is admitted at once, while connections held
    // open without one can never keep it out.
    if (!connection.admitted && unadmitted_connections_locked() > limits_.max_unadmitted) {
      Connection* oldest = nullptr;
      for (auto& [port, other] : by_peer_port_) {
        if (&other == &connection || other.refused || other.admitted) continue;
        if (oldest == nullptr || other.deadline < oldest->deadline) oldest = &other;
      }
      if (oldest != nullptr) {
        common::log_warning("browser mode: too many connections without a request, closing the oldest");
        oldest->refused = true;
        if (oldest->duplicate >= 0) ::shutdown(oldest->duplicate, SHUT_RDWR);
      }
    }
    to_admit = !connection.refused && !connection.admitted;
    if (connection.refused) {
      common::log_warning(fmt::format("browser mode: {} connections open, refusing another",
                                      limits_.max_connections));
      [[maybe_unused]] const ssize_t ignored =
          ::send(socket, kBusy.data(), kBusy.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
      ::shutdown(socket, SHUT_RDWR);
    }
  }
  ++threads_;
  lock.unlock();

  std::thread([this, serve = std::move(serve), peer_port, inode, to_admit] {
    if (to_admit) admit(peer_port, inode);
    serve();
    const std::lock_guard done(mutex_);
    const auto found = by_peer_port_.find(peer_port);
    if (found != by_peer_port_.end() && found->second.inode == inode) {
      if (found->second.duplicate >= 0) ::close(found->second.duplicate);
      by_peer_port_.erase(found);
    }
    --threads_;
    changed_.notify_all();
  }).detach();
}

bool ConnectionGuard::admit(int peer_port, unsigned long inode) {
  int socket = -1;
  {
    const std::lock_guard lock(mutex_);
    const auto found = by_peer_port_.find(peer_port);
    if (found == by_peer_port_.end() || found->second.inode != inode) return false;
    socket = found->second.duplicate;
  }
  if (socket < 0) return false;
  const auto deadline = Clock::now() + limits_.admission_deadline;
  std::string head(limits_.max_head_bytes + 1, '\0');
  for (;;) {
    const ssize_t count = ::recv(socket, head.data(), head.size(), MSG_PEEK | MSG_DONTWAIT);
    if (count == 0) return false;  // closed before a head: the library sees the end
    if (count < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) return false;
    const auto received = std::string_view(head.data(), count > 0 ? static_cast<std::size_t>(count) : 0);
    if (const std::size_t end = received.find("\r\n\r\n"); end != std::string_view::npos) {
      set_low_water_mark(socket, 1);
      if (auto refusal = admission_(received.substr(0, end + 4))) {
        refuse_connection(peer_port, socket, *refusal);
        return false;
      }
      std::unique_lock lock(mutex_);
      const auto found = by_peer_port_.find(peer_port);
      if (found == by_peer_port_.end() || found->second.inode != inode) return false;
      found->second.admitted = true;
      if (admitted_connections_locked() > limits_.max_connections) {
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
      set_low_water_mark(socket, 1);
      refuse_connection(peer_port, socket, kHeadTooLarge);
      return false;
    }
    // Wakes when more than what is already there has arrived, the peer
    // closes, or the deadline (the sweep also shuts the socket then).
    set_low_water_mark(socket, received.size() + 1);
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    pollfd readable{socket, POLLIN | POLLRDHUP, 0};
    if (left <= 0 || ::poll(&readable, 1, static_cast<int>(left)) == 0) {
      set_low_water_mark(socket, 1);
      refuse_connection(peer_port, socket, kHeadTooSlow);
      return false;
    }
    if ((readable.revents & (POLLRDHUP | POLLHUP | POLLERR)) != 0) {
      set_low_water_mark(socket, 1);
      ::shutdown(socket, SHUT_RDWR);
      return false;
    }
  }
}

void ConnectionGuard::refuse_connection(int peer_port, int socket, std::string_view response) {
  {
    const std::lock_guard lock(mutex_);
    const auto found = by_peer_port_.find(peer_port);
    if (found != by_peer_port_.end()) found->second.refused = true;
  }
  [[maybe_unused]] const ssize_t ignored = ::send(socket, response.data(), response.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
  // Nothing more is read: the library, reading on, finds the end.
  ::shutdown(socket, SHUT_RDWR);
}

void ConnectionGuard::wait_for_all() {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [this] { return threads_ == 0; });
}

void ConnectionGuard::close_all() {
  const std::lock_guard lock(mutex_);
  for (auto& entry : by_peer_port_) {
    if (entry.second.duplicate >= 0) ::shutdown(entry.second.duplicate, SHUT_RDWR);
  }
}

void ConnectionGuard::set_deadline(int peer_port, Clock::time_point deadline) {
  const std::lock_guard lock(mutex_);
  const auto found = by_peer_port_.find(peer_port);
  if (found != by_peer_port_.end()) found->second.deadline = deadline;
}

void ConnectionGuard::request_read(int peer_port) {
  set_deadline(peer_port, Clock::now() + limits_.body_deadline);
}
void ConnectionGuard::handling(int peer_port) { set_deadline(peer_port, Clock::time_point::max()); }
void ConnectionGuard::streaming(int peer_port) { set_deadline(peer_port, Clock::time_point::max()); }
void ConnectionGuard::answered(int peer_port) {
  set_deadline(peer_port, Clock::now() + limits_.request_deadline);
}

std::size_t ConnectionGuard::open_connections() const {
  const std::lock_guard lock(mutex_);
  return open_connections_locked();
}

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
  while (!changed_.wait_for(lock, kSweepInterval, [this] { return stopping_; })) {
    const auto now = Clock::now();
    for (auto& [peer_port, connection] : by_peer_port_) {
      if (connection.deadline > now || connection.duplicate < 0) continue;
      common::log_warning(
          fmt::format("browser mode: connection from port {} too slow, closed", peer_port));
      ::shutdown(connection.duplicate, SHUT_RDWR);
      connection.deadline = Clock::time_point::max();
    }
    if (on_sweep_) {
      const auto on_sweep = on_sweep_;
      lock.unlock();
      on_sweep();
      lock.lock();
    }
  }
}

}  // namespace tabrivo::app::serve
