// The browser mode's HTTP server, its connections kept by a
// ConnectionGuard. cpp-httplib 0.11 hands its task queue only a closure,
// not the connection's socket, and declares its own per-connection loop and
// socket stream only in its implementation (Debian builds the library as a
// shared library with a reduced header). This server overrides the one
// entry point that receives the accepted socket,
// Server::process_and_close_socket (virtual for the library's TLS server),
// and serves the connection itself through the library's request
// processing (Server::process_request) over a stream of its own: so the
// guard holds each socket exactly while it is open, by the same code on
// Linux and Windows. Before, the guard searched /proc for the socket the
// listener had just accepted, which Windows cannot do.
#pragma once

#include <memory>

#include "app/serve/connection_guard.h"

namespace httplib {
class Server;
}

namespace tabrivo::app::serve {

// The guard must outlive the server; the server's task queue must hand
// connections to guard.start().
std::unique_ptr<httplib::Server> make_guarded_server(ConnectionGuard& guard);

}  // namespace tabrivo::app::serve
