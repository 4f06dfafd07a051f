/*
 * Wraps the POSIX socket calls without keeping state of its own, so what carries over between
 * calls is the socket's own settings. While a head is incomplete, peek() shows the bytes so far
 * and wait_for_more() sleeps until that count grows, leaving everything queued for receive(). Once
 * a connection is served, wait_readable() or wait_writable() bounds the wait and receive() or
 * send_some() then moves the bytes.
 */
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <climits>

#include "app/serve/connection_socket.h"

namespace tabrivo::app::serve::connection_socket {
namespace {

int port_of(const sockaddr_storage& address) {
  if (address.ss_family == AF_INET) return ntohs(reinterpret_cast<const sockaddr_in&>(address).sin_port);
  if (address.ss_family == AF_INET6) return ntohs(reinterpret_cast<const sockaddr_in6&>(address).sin6_port);
  return -1;
}

// Sets how many queued bytes poll needs before it reports the socket readable.
void set_low_water_mark(Socket socket, std::size_t bytes) {
  const int value = static_cast<int>(bytes);
  ::setsockopt(socket, SOL_SOCKET, SO_RCVLOWAT, &value, sizeof value);
}

}  // namespace

std::pair<int, int> ports_of(Socket socket) {
  sockaddr_storage local{};
  sockaddr_storage peer{};
  socklen_t local_size = sizeof local;
  socklen_t peer_size = sizeof peer;
  if (::getsockname(socket, reinterpret_cast<sockaddr*>(&local), &local_size) != 0 ||
      ::getpeername(socket, reinterpret_cast<sockaddr*>(&peer), &peer_size) != 0) {
    return {-1, -1};
  }
  return {port_of(local), port_of(peer)};
}

long peek(Socket socket, char* buffer, std::size_t size) {
  const ssize_t count = ::recv(socket, buffer, size, MSG_PEEK | MSG_DONTWAIT);
  if (count >= 0) return static_cast<long>(count);
  // An interrupted call counts as nothing arrived yet, so a signal does not pass for a failed
  // connection.
  return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR ? -1 : -2;
}

Waited wait_for_more(Socket socket, std::size_t have, std::chrono::milliseconds left) {
  // A negative timeout would make poll wait for ever, so a deadline already passed ends here.
  if (left.count() <= 0) return Waited::TimedOut;
  // The low-water mark makes poll wake only when more than what is already
  // there has arrived, not at once for the bytes already seen.
  set_low_water_mark(socket, have + 1);
  pollfd readable{socket, POLLIN | POLLRDHUP, 0};
  const int ready = ::poll(&readable, 1, static_cast<int>(left.count()));
  // Back to the default: left at have + 1, the mark would make later wait_readable() calls sleep
  // through a shorter request.
  set_low_water_mark(socket, 1);
  if (ready == 0) return Waited::TimedOut;
  // After a signal More may come without new bytes, so the caller has to peek again.
  if (ready < 0) return errno == EINTR ? Waited::More : Waited::Closed;
  // The end of the peer's sending wins even when bytes arrived along with it.
  return (readable.revents & (POLLRDHUP | POLLHUP | POLLERR)) != 0 ? Waited::Closed : Waited::More;
}

void send_now(Socket socket, std::string_view bytes) {
  [[maybe_unused]] const ssize_t ignored = ::send(socket, bytes.data(), bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
}

void shut_down(Socket socket) { ::shutdown(socket, SHUT_RDWR); }

namespace {

bool wait_for(Socket socket, short events, std::chrono::microseconds timeout) {
  // Rounds up, so a short wait does not become a poll that returns at once: 1 µs gives 1 ms, 1500
  // µs gives 2 ms, and 0 stays 0.
  const auto milliseconds = std::min<long long>((timeout.count() + 999) / 1000, INT_MAX);
  pollfd ready{socket, events, 0};
  for (;;) {
    const int count = ::poll(&ready, 1, static_cast<int>(milliseconds));
    if (count < 0 && errno == EINTR) continue;
    // A failed poll also gives true; the read or write that follows then reports the error.
    return count != 0;
  }
}

}  // namespace

bool wait_readable(Socket socket, std::chrono::microseconds timeout) { return wait_for(socket, POLLIN, timeout); }
bool wait_writable(Socket socket, std::chrono::microseconds timeout) { return wait_for(socket, POLLOUT, timeout); }

// Blocks when nothing has arrived, so the time limit comes from calling wait_readable() first.
long receive(Socket socket, char* buffer, std::size_t size) {
  for (;;) {
    const ssize_t count = ::recv(socket, buffer, size, 0);
    if (count < 0 && errno == EINTR) continue;
    return static_cast<long>(count);
  }
}

// May take fewer bytes than `size`; the count tells the caller where to go on.
long send_some(Socket socket, const char* bytes, std::size_t size) {
  for (;;) {
    const ssize_t count = ::send(socket, bytes, size, MSG_NOSIGNAL);
    if (count < 0 && errno == EINTR) continue;
    return static_cast<long>(count);
  }
}

std::pair<std::string, int> address_of(Socket socket, bool peer) {
  sockaddr_storage address{};
  socklen_t size = sizeof address;
  const int result = peer ? ::getpeername(socket, reinterpret_cast<sockaddr*>(&address), &size)
                          : ::getsockname(socket, reinterpret_cast<sockaddr*>(&address), &size);
  if (result != 0) return {"", -1};
  char text[INET6_ADDRSTRLEN] = {};
  // inet_ntop wants the bare address, which lies at a different place in each family's structure.
  const void* bytes = address.ss_family == AF_INET6
                          ? static_cast<const void*>(&reinterpret_cast<const sockaddr_in6&>(address).sin6_addr)
                          : static_cast<const void*>(&reinterpret_cast<const sockaddr_in&>(address).sin_addr);
  if (::inet_ntop(address.ss_family, bytes, text, sizeof text) == nullptr) return {"", port_of(address)};
  return {text, port_of(address)};
}

}  // namespace tabrivo::app::serve::connection_socket
