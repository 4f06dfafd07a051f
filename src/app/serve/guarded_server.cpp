#include "app/serve/guarded_server.h"

#include <httplib.h>
#ifndef _WIN32
#include <unistd.h>
#endif

#include <algorithm>
#include <array>
#include <chrono>
#include <cstring>
#include <tuple>

#include "app/serve/connection_socket.h"

namespace tabrivo::app::serve {
namespace {

namespace sockets = connection_socket;

std::chrono::microseconds duration_of(time_t seconds, time_t microseconds) {
  return std::chrono::seconds(seconds) + std::chrono::microseconds(microseconds);
}

// A connection's socket as the library's request processing reads and
// writes it: reads wait at most the read timeout and come through a small
// buffer (a request head is read a line at a time), writes wait at most the
// write timeout; as the library's own socket stream does.
class ConnectionStream : public httplib::Stream {
 public:
  ConnectionStream(Socket socket, std::chrono::microseconds read_timeout, std::chrono::microseconds write_timeout)
      : socket_(socket), read_timeout_(read_timeout), write_timeout_(write_timeout) {}

  bool is_readable() const override { return sockets::wait_readable(socket_, read_timeout_); }
  bool is_writable() const override {
    if (!sockets::wait_writable(socket_, write_timeout_)) return false;
    // Writable also when the peer has gone: a pending read of 0 bytes
    // tells, without taking any of the next request.
    if (!sockets::wait_readable(socket_, std::chrono::microseconds(0))) return true;
    char next[1];
    return sockets::peek(socket_, next, 1) > 0;
  }

  ssize_t read(char* bytes, size_t size) override {
    if (buffered_from_ < buffered_) {
      const std::size_t count = std::min(size, buffered_ - buffered_from_);
      std::memcpy(bytes, buffer_.data() + buffered_from_, count);
      buffered_from_ += count;
      return static_cast<ssize_t>(count);
    }
    if (!is_readable()) return -1;
    if (size >= buffer_.size()) return sockets::receive(socket_, bytes, size);
    const long received = sockets::receive(socket_, buffer_.data(), buffer_.size());
    if (received <= 0) return received;
    const std::size_t count = std::min(size, static_cast<std::size_t>(received));
    std::memcpy(bytes, buffer_.data(), count);
    buffered_from_ = count;
    buffered_ = static_cast<std::size_t>(received);
    return static_cast<ssize_t>(count);
  }

  ssize_t write(const char* bytes, size_t size) override {
    if (!is_writable()) return -1;
    return sockets::send_some(socket_, bytes, size);
  }

  void get_remote_ip_and_port(std::string& ip, int& port) const override {
    std::tie(ip, port) = sockets::address_of(socket_, true);
  }
  void get_local_ip_and_port(std::string& ip, int& port) const override {
    std::tie(ip, port) = sockets::address_of(socket_, false);
  }
  socket_t socket() const override { return static_cast<socket_t>(socket_); }

 private:
  Socket socket_;
  std::chrono::microseconds read_timeout_;
  std::chrono::microseconds write_timeout_;
  std::array<char, 4096> buffer_{};
  std::size_t buffered_from_ = 0;
  std::size_t buffered_ = 0;
};

class GuardedServer : public httplib::Server {
 public:
  explicit GuardedServer(ConnectionGuard& guard) : guard_(guard) {}

 private:
  // The library's keep-alive loop: up to keep_alive_max_count requests,
  // each awaited for at most the keep-alive timeout, the last one answered
  // with "Connection: close"; it ends once the server stops.
  bool process_and_close_socket(socket_t accepted) override {
    const auto socket = static_cast<Socket>(accepted);
    bool served = false;
    if (guard_.begin(socket)) {
      ConnectionStream stream(socket, duration_of(read_timeout_sec_, read_timeout_usec_),
                              duration_of(write_timeout_sec_, write_timeout_usec_));
      for (std::size_t left = keep_alive_max_count_; left > 0 && svr_sock_ != INVALID_SOCKET; --left) {
        if (!sockets::wait_readable(socket, std::chrono::seconds(keep_alive_timeout_sec_))) break;
        bool connection_closed = false;
        served = process_request(stream, left == 1, connection_closed, nullptr);
        if (!served || connection_closed) break;
      }
    }
    guard_.end(socket);
    sockets::shut_down(socket);
#ifdef _WIN32
    ::closesocket(accepted);
#else
    ::close(accepted);
#endif
    return served;
  }

  ConnectionGuard& guard_;
};

}  // namespace

std::unique_ptr<httplib::Server> make_guarded_server(ConnectionGuard& guard) {
  return std::make_unique<GuardedServer>(guard);
}

}  // namespace tabrivo::app::serve
