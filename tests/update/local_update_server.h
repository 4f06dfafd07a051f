// A real HTTP server on 127.0.0.1 at a free port, answering the update
// check's requests with whatever the test's handler writes.
#pragma once

#include <arpa/inet.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace tabrivo::update::testing {

class LocalUpdateServer {
 public:
  using Handler = std::function<void(const httplib::Request&, httplib::Response&)>;

  // Serves `handler` at every path of GET; requests of other paths get 404
  // with an HTML page (as a misconfigured server would).
  explicit LocalUpdateServer(Handler handler) : handler_(std::move(handler)) {
    server_.Get(".*", [this](const httplib::Request& request, httplib::Response& response) {
      {
        const std::lock_guard lock(mutex_);
        paths_seen_ += request.path + "\n";
      }
      handler_(request, response);
    });
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
  }
  ~LocalUpdateServer() {
    server_.stop();
    thread_.join();
  }
  LocalUpdateServer(const LocalUpdateServer&) = delete;
  LocalUpdateServer& operator=(const LocalUpdateServer&) = delete;

  std::string base_address() const { return "http://127.0.0.1:" + std::to_string(port_); }
  // Paths requested so far, one a line.
  std::string paths_seen() const {
    const std::lock_guard lock(mutex_);
    return paths_seen_;
  }

 private:
  Handler handler_;
  httplib::Server server_;
  int port_ = 0;
  std::thread thread_;
  mutable std::mutex mutex_;
  std::string paths_seen_;
};

// An answer with the given body and Content-Type.
inline LocalUpdateServer::Handler answer(std::string body,
                                         std::string content_type = "application/json",
                                         int status = 200) {
  return [body = std::move(body), content_type = std::move(content_type), status](
             const httplib::Request&, httplib::Response& response) {
    response.status = status;
    response.set_content(body, content_type.c_str());
  };
}

// An address on 127.0.0.1 where nothing listens: a port the system handed
// out and that was released again at once.
inline std::string closed_address() {
  const int socket = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  ::bind(socket, reinterpret_cast<sockaddr*>(&address), sizeof address);
  ::getsockname(socket, reinterpret_cast<sockaddr*>(&address), &length);
  ::close(socket);
  return "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port));
}

}  // namespace tabrivo::update::testing
