// The few socket calls the connection guard makes, for one platform each
// (connection_socket_<platform>.cpp): the guard itself is the same on Linux
// and Windows.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

namespace tabrivo::app::serve {

#ifdef _WIN32
using Socket = std::uintptr_t;  // SOCKET
#else
using Socket = int;
#endif

namespace connection_socket {

// The local and peer ports of a connected socket, or -1s.
std::pair<int, int> ports_of(Socket socket);

// Copies what has arrived, up to `size` bytes, without taking it from the
// socket and without waiting: the count, 0 when the peer has closed, -1
// when nothing has arrived yet, -2 on failure.
long peek(Socket socket, char* buffer, std::size_t size);

enum class Waited { More, Closed, TimedOut };
// Waits until more than `have` bytes have arrived, the peer closes, or
// `left` has passed.
Waited wait_for_more(Socket socket, std::size_t have, std::chrono::milliseconds left);

// Sends a short answer without waiting (what does not fit is dropped) and
// without a signal when the peer is gone.
void send_now(Socket socket, std::string_view bytes);

// Ends reads and writes in both directions: a thread reading the socket
// sees its end at once.
void shut_down(Socket socket);

// What the guarded server's stream needs (guarded_server.cpp): waits for
// the socket to become readable or writable (true: ready, or its end or
// failure is there to be read), reads and writes what it can (the count,
// 0 at the end, negative on failure; a write raises no signal), and the
// numeric address and port of either end.
bool wait_readable(Socket socket, std::chrono::microseconds timeout);
bool wait_writable(Socket socket, std::chrono::microseconds timeout);
long receive(Socket socket, char* buffer, std::size_t size);
long send_some(Socket socket, const char* bytes, std::size_t size);
std::pair<std::string, int> address_of(Socket socket, bool peer);

}  // namespace connection_socket
}  // namespace tabrivo::app::serve
