// winsock2.h before windows.h, which would bring the old winsock.h.
#include <winsock2.h>
#include <ws2tcpip.h>

#include <algorithm>
#include <climits>
#include <thread>

#include "app/serve/connection_socket.h"

namespace tabrivo::app::serve::connection_socket {
namespace {

int port_of(const sockaddr_storage& address) {
  if (address.ss_family == AF_INET) return ntohs(reinterpret_cast<const sockaddr_in&>(address).sin_port);
  if (address.ss_family == AF_INET6) return ntohs(reinterpret_cast<const sockaddr_in6&>(address).sin6_port);
  return -1;
}

bool readable_now(Socket socket) {
  WSAPOLLFD readable{static_cast<SOCKET>(socket), POLLRDNORM, 0};
  return ::WSAPoll(&readable, 1, 0) > 0;
}

// How often a connection still sending its first head is looked at.
constexpr std::chrono::milliseconds kHeadPollInterval{10};

}  // namespace

std::pair<int, int> ports_of(Socket socket) {
  sockaddr_storage local{};
  sockaddr_storage peer{};
  int local_size = sizeof local;
  int peer_size = sizeof peer;
  if (::getsockname(static_cast<SOCKET>(socket), reinterpret_cast<sockaddr*>(&local), &local_size) != 0 ||
      ::getpeername(static_cast<SOCKET>(socket), reinterpret_cast<sockaddr*>(&peer), &peer_size) != 0) {
    return {-1, -1};
  }
  return {port_of(local), port_of(peer)};
}

long peek(Socket socket, char* buffer, std::size_t size) {
  // Winsock has no MSG_DONTWAIT and the accepted socket blocks: the peek
  // happens only once the socket is readable, when it returns at once.
  if (!readable_now(socket)) return -1;
  const int count = ::recv(static_cast<SOCKET>(socket), buffer, static_cast<int>(std::min<std::size_t>(size, INT_MAX)),
                           MSG_PEEK);
  if (count >= 0) return count;
  return ::WSAGetLastError() == WSAEWOULDBLOCK ? -1 : -2;
}

Waited wait_for_more(Socket socket, std::size_t have, std::chrono::milliseconds left) {
  // Winsock ignores SO_RCVLOWAT, so a poll would wake at once for the bytes
  // already seen: the head is looked at every few milliseconds instead, for
  // at most the admission deadline and only while it is incomplete.
  const auto until = std::chrono::steady_clock::now() + left;
  char probe[1];
  while (std::chrono::steady_clock::now() < until) {
    std::this_thread::sleep_for(kHeadPollInterval);
    if (!readable_now(socket)) continue;
    u_long available = 0;
    if (::ioctlsocket(static_cast<SOCKET>(socket), FIONREAD, &available) != 0) return Waited::Closed;
    if (available > have) return Waited::More;
    // Readable with nothing to read: the peer has closed (a peek reads 0)
    // or the connection failed. Readable with only the bytes already seen
    // is the old news of a level-triggered poll.
    if (available == 0 && ::recv(static_cast<SOCKET>(socket), probe, 1, MSG_PEEK) <= 0) return Waited::Closed;
  }
  return Waited::TimedOut;
}

void send_now(Socket socket, std::string_view bytes) {
  // The answers sent this way are a few hundred bytes, which a fresh
  // socket's send buffer always takes; Windows raises no signal.
  ::send(static_cast<SOCKET>(socket), bytes.data(), static_cast<int>(bytes.size()), 0);
}

void shut_down(Socket socket) { ::shutdown(static_cast<SOCKET>(socket), SD_BOTH); }

namespace {

bool wait_for(Socket socket, short events, std::chrono::microseconds timeout) {
  const auto milliseconds = std::min<long long>((timeout.count() + 999) / 1000, INT_MAX);
  WSAPOLLFD ready{static_cast<SOCKET>(socket), events, 0};
  return ::WSAPoll(&ready, 1, static_cast<int>(milliseconds)) != 0;
}

}  // namespace

bool wait_readable(Socket socket, std::chrono::microseconds timeout) {
  return wait_for(socket, POLLRDNORM, timeout);
}
bool wait_writable(Socket socket, std::chrono::microseconds timeout) {
  return wait_for(socket, POLLWRNORM, timeout);
}

long receive(Socket socket, char* buffer, std::size_t size) {
  return ::recv(static_cast<SOCKET>(socket), buffer, static_cast<int>(std::min<std::size_t>(size, INT_MAX)), 0);
}

long send_some(Socket socket, const char* bytes, std::size_t size) {
  return ::send(static_cast<SOCKET>(socket), bytes, static_cast<int>(std::min<std::size_t>(size, INT_MAX)), 0);
}

std::pair<std::string, int> address_of(Socket socket, bool peer) {
  sockaddr_storage address{};
  int size = sizeof address;
  const int result = peer ? ::getpeername(static_cast<SOCKET>(socket), reinterpret_cast<sockaddr*>(&address), &size)
                          : ::getsockname(static_cast<SOCKET>(socket), reinterpret_cast<sockaddr*>(&address), &size);
  if (result != 0) return {"", -1};
  char text[INET6_ADDRSTRLEN] = {};
  const void* bytes = address.ss_family == AF_INET6
                          ? static_cast<const void*>(&reinterpret_cast<const sockaddr_in6&>(address).sin6_addr)
                          : static_cast<const void*>(&reinterpret_cast<const sockaddr_in&>(address).sin_addr);
  if (::inet_ntop(address.ss_family, bytes, text, sizeof text) == nullptr) return {"", port_of(address)};
  return {text, port_of(address)};
}

}  // namespace tabrivo::app::serve::connection_socket
