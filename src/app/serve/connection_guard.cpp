#include "app/serve/connection_guard.h"

#include <arpa/inet.h>
#include <dirent.h>
#include <fcntl.h>
#include <fmt/format.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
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
  if (socket >= 0) {
    Connection& connection = by_peer_port_[peer_port];
    if (connection.duplicate >= 0) ::close(connection.duplicate);
    // Known (by its inode) even when refused, so the next search passes it by.
    connection.duplicate = ::fcntl(socket, F_DUPFD_CLOEXEC, 0);
    connection.inode = inode;
    connection.refused = open_connections_locked() > limits_.max_connections;
    connection.deadline = Clock::now() + limits_.request_deadline;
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

  std::thread([this, serve = std::move(serve), peer_port, inode] {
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
