#include "app/serve/serve_transport.h"

#include <fmt/format.h>
#include <httplib.h>
#ifndef _WIN32
#include <sys/socket.h>
#endif

#include <charconv>
#include <fstream>
#include <iterator>
#include <chrono>
#include <cstdlib>
#include <future>
#include <stdexcept>
#include <thread>

#include "app/bridge/page_call.h"
#include "app/bridge/shell_calls.h"
#include "app/platform/app_folders.h"
#include "app/platform/written_outputs.h"
#include "common/path_text.h"
#include "app/serve/guarded_server.h"
#include "app/serve/request_guard.h"
#include "user_files/private_file.h"
#include "user_files/user_folders.h"
#include "app/version.h"
#include "common/json.h"
#include "common/log.h"

namespace tabrivo::app::serve {
namespace {

constexpr int kRejected = 422;
constexpr auto kKeepAliveComment = std::chrono::seconds(15);
// Between requests on one connection; the connection guard's deadlines bound
// a request that is slow to arrive.
constexpr time_t kKeepAliveSeconds = 5;
constexpr time_t kReadWriteSeconds = 10;

// Served at the start address after the cookie is set: replace() leaves the
// address out of the tab's history, and a navigation started by our own page
// carries the SameSite=Strict cookie, which a redirect from the browser's
// start would not.
constexpr std::string_view kStartPage =
    "<!doctype html><meta charset=\"utf-8\"><title>Tabrivo</title>"
    "<script>location.replace('/' + location.hash)</script>";
constexpr std::string_view kStartAddressUsed =
    "<!doctype html><meta charset=\"utf-8\"><title>Tabrivo</title>"
    "<p>此启动地址已使用过，不能再次打开。请回到已打开的 Tabrivo 页面，或重新启动 tabrivo serve。</p>";
constexpr std::string_view kNoSession =
    "<!doctype html><meta charset=\"utf-8\"><title>Tabrivo</title>"
    "<p>请通过 Tabrivo 启动时打开的页面使用本程序（此页面没有有效的会话）。</p>";

// The listener's task queue: every connection goes through the guard.
class GuardedQueue : public httplib::TaskQueue {
 public:
  explicit GuardedQueue(ConnectionGuard& guard) : guard_(guard) {}
  void enqueue(std::function<void()> serve) override { guard_.start(std::move(serve)); }
  void shutdown() override { guard_.wait_for_all(); }

 private:
  ConnectionGuard& guard_;
};

// One message as an SSE record; a line break inside would end the data line.
std::string sse_record(std::string_view message) {
  std::string record;
  record.reserve(message.size() + 16);
  std::size_t start = 0;
  while (true) {
    const std::size_t end = message.find('\n', start);
    record += "data: ";
    record += message.substr(start, end == std::string_view::npos ? end : end - start);
    record += '\n';
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  record += '\n';
  return record;
}

// Sets the body without letting the library compress it: it would Brotli a
// 100 MB grid at top quality for minutes whenever the browser accepts br,
// and over the loopback compression only costs time.
void send(httplib::Response& response, std::string body, std::string_view content_type) {
  auto content = std::make_shared<std::string>(std::move(body));
  response.set_content_provider(
      content->size(), std::string(content_type),
      [content](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
        return sink.write(content->data() + offset, length);
      });
}

// The manual's first page, relative to the pages' address.
constexpr std::string_view kManualStart = "manual/功能说明.htm";

bool has_display() {
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
    const char* value = std::getenv(name);
    if (value != nullptr && *value != '\0') return true;
  }
  return false;
}

constexpr std::string_view kJson = "application/json";
constexpr std::string_view kText = "text/plain; charset=utf-8";
constexpr std::string_view kHtml = "text/html; charset=utf-8";

void refuse(httplib::Response& response, int status, std::string_view body,
            std::string_view content_type = kText) {
  response.status = status;
  send(response, std::string(body), content_type);
}

}  // namespace

ServeTransport::ServeTransport(CommandTable& table, PageFiles pages, ServeOptions options)
    : table_(table),
      pages_(pages),
      options_(std::move(options)),
      server_(make_guarded_server(connections_)),
      relay_(blobs_, [this](std::string message) { deliver(std::move(message)); }),
      connections_(options_.limits) {
  if (options_.token.empty()) options_.token = make_token();
  session_ = make_token();
  // The relay never holds messages back here: deliver() keeps them for the
  // next page that connects.
  relay_.set_ready(true);
  server_->new_task_queue = [this] { return new GuardedQueue(connections_); };
  connections_.set_on_sweep([this] { blobs_.drop_older_than(kBlobLifetime); });
  // Without it every small reply waits ~40 ms for the delayed ACK.
  server_->set_tcp_nodelay(true);
  server_->set_keep_alive_max_count(10000);
  server_->set_keep_alive_timeout(kKeepAliveSeconds);
  server_->set_read_timeout(kReadWriteSeconds);
  server_->set_write_timeout(kReadWriteSeconds);
  server_->set_payload_max_length(kMaxBodyBytes);
  // The library's default also sets SO_REUSEPORT, with which a second
  // program binding a port in use silently shares it.
  // On Windows SO_REUSEADDR would even let another program take over the
  // port we listen on: there the port is claimed for us alone.
  server_->set_socket_options([](socket_t socket) {
    const int yes = 1;
#ifdef _WIN32
    ::setsockopt(socket, SOL_SOCKET, SO_EXCLUSIVEADDRUSE, reinterpret_cast<const char*>(&yes), sizeof yes);
#else
    ::setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
#endif
  });
  server_->set_default_headers({
      {"Cache-Control", "no-store"},
      {"X-Content-Type-Options", "nosniff"},
      // The token is in every address: never send it on to another site.
      {"Referrer-Policy", "no-referrer"},
      {"X-Frame-Options", "DENY"},
      {"Cross-Origin-Resource-Policy", "same-origin"},
  });
  add_routes();
}

ServeTransport::~ServeTransport() { stop(); }

void ServeTransport::bind() {
  const int bound = options_.port == 0 ? server_->bind_to_any_port("127.0.0.1")
                                       : (server_->bind_to_port("127.0.0.1", options_.port)
                                              ? options_.port
                                              : -1);
  if (bound <= 0) {
    throw std::runtime_error(
        fmt::format("端口 {} 已被占用或不可用，无法在 127.0.0.1:{} 上提供服务；请用 --port 指定其他端口",
                    options_.port, options_.port));
  }
  port_ = bound;
  // Before the library reads anything of a new connection: a request that
  // is neither the start address nor the session's is answered and closed
  // unread, its headers and body never parsed.
  connections_.set_admission([this, name = cookie_name()](std::string_view head) -> std::optional<std::string> {
    const auto status = head_refusal(head, {options_.token, session_, name, port_});
    if (!status) return std::nullopt;
    const std::string_view body = *status == 403 ? kNoSession : std::string_view();
    return fmt::format("HTTP/1.1 {} {}\r\nContent-Type: {}\r\nContent-Length: {}\r\nConnection: close\r\n\r\n{}",
                       *status, *status == 403 ? "Forbidden" : "Bad Request", kHtml, body.size(), body);
  });
}

std::string ServeTransport::start_address() const {
  return fmt::format("http://127.0.0.1:{}/{}/", port_, options_.token);
}

std::string ServeTransport::cookie_name() const { return fmt::format("tabrivo_{}", port_); }

std::filesystem::path ServeTransport::write_start_page() const {
  const std::filesystem::path page = user_files::working_folder() / "start.html";
  user_files::replace_file(
      page, fmt::format("<!doctype html><meta charset=\"utf-8\"><title>Tabrivo</title>"
                        "<meta http-equiv=\"refresh\" content=\"0;url={}\">",
                        start_address()));
  return page;
}

bool ServeTransport::has_session(const httplib::Request& request) const {
  const std::string cookies = request.get_header_value("Cookie");
  const auto value = cookie_value(cookies, cookie_name());
  return value && secrets_equal(*value, session_);
}

void ServeTransport::run() { server_->listen_after_bind(); }

void ServeTransport::stop() {
  {
    const std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  server_->stop();
  connections_.close_all();
}

void ServeTransport::deliver(std::string message) {
  {
    const std::lock_guard lock(mutex_);
    if (subscribers_.empty()) {
      undelivered_.push_back(std::move(message));
      return;
    }
    for (std::size_t index = 0; index + 1 < subscribers_.size(); ++index) {
      subscribers_[index]->messages.push_back(message);
    }
    subscribers_.back()->messages.push_back(std::move(message));
  }
  changed_.notify_all();
}

void ServeTransport::add_routes() {
  using httplib::Request;
  using httplib::Response;

  server_->set_pre_routing_handler([this](const Request& request, Response& response) {
    using httplib::Server;
    // A refused request's body is never read: the connection ends with the
    // answer instead of reading the body as the next request.
    response.set_header("Connection", "close");
    if (request.get_header_value_count("Host") != 1) {
      refuse(response, 400, "exactly one Host header");
      return Server::HandlerResponse::Handled;
    }
    const bool allowed = host_allowed(request.get_header_value("Host"), port_) &&
                         origin_allowed(request.get_header_value("Origin"), port_) &&
                         fetch_site_allowed(request.get_header_value("Sec-Fetch-Site"));
    if (!allowed) {
      refuse(response, 403, "forbidden");
      return Server::HandlerResponse::Handled;
    }
    const std::string encoding = request.get_header_value("Content-Encoding");
    if (!encoding.empty() && encoding != "identity") {
      refuse(response, 415, "compressed request bodies are not accepted");
      return Server::HandlerResponse::Handled;
    }
    // The library would read (and drop) a body over its limit before
    // answering; refuse by the announced length instead.
    const std::string length = request.get_header_value("Content-Length");
    std::size_t announced = 0;
    const auto parsed = std::from_chars(length.data(), length.data() + length.size(), announced);
    if (!length.empty() &&
        (parsed.ec != std::errc() || parsed.ptr != length.data() + length.size() ||
         announced > kMaxBodyBytes)) {
      response.set_header("Connection", "close");
      refuse(response, 413, "request body too large");
      return Server::HandlerResponse::Handled;
    }
    const bool session = has_session(request);
    if (path_below_token(request.path, options_.token)) {
      if (!session && start_address_used_.exchange(true)) {
        refuse(response, 403, kStartAddressUsed, kHtml);
        return Server::HandlerResponse::Handled;
      }
      if (!session) {
        response.set_header("Set-Cookie",
                            fmt::format("{}={}; Path=/; HttpOnly; SameSite=Strict", cookie_name(),
                                        session_));
      }
      send(response, std::string(kStartPage), kHtml);
      return Server::HandlerResponse::Handled;
    }
    if (!session) {
      refuse(response, 403, kNoSession, kHtml);
      return Server::HandlerResponse::Handled;
    }
    response.headers.erase("Connection");
    if (request.method == "GET") {
      connections_.handling(request.remote_port);
    } else {
      connections_.request_read(request.remote_port);
    }
    return Server::HandlerResponse::Unhandled;
  });
  server_->set_logger([this](const Request& request, const Response&) {
    connections_.answered(request.remote_port);
  });

  server_->Post(R"(/bridge/call/([A-Za-z0-9_]+))",
                [this](const Request& request, Response& response) {
                  connections_.handling(request.remote_port);
                  std::promise<CommandReply> settled;
                  auto reply = settled.get_future();
                  dispatch_page_call(table_, relay_, request.matches[1].str(), request.body,
                                     [&settled](CommandReply outcome) {
                                       settled.set_value(std::move(outcome));
                                     });
                  CommandReply outcome = reply.get();
                  if (outcome.accepted) {
                    send(response, std::move(outcome.text), kJson);
                  } else {
                    response.status = kRejected;
                    send(response, std::move(outcome.text), kText);
                  }
                });

  server_->Post(R"(/bridge/shell/([a-z_]+))",
                [this](const Request& request, Response& response) {
                  const std::string name = request.matches[1].str();
                  if (name == shell_calls::kAppDataFolder) {
                    send(response, 
                        Json(application_data_folder(kApplicationId).string()).dump(),
                        kJson);
                  } else if (name == shell_calls::kManualAddress) {
                    // Without a display the help viewer cannot open; the
                    // browser can show the manual's pages instead.
                    const bool display = has_display();
                    send(response,
                         options_.manual && !display ? Json(kManualStart).dump() : "null", kJson);
                  } else if (name == shell_calls::kClose) {
                    send(response, "null", kJson);
                    // Let this reply go out before the server stops.
                    std::thread([this] {
                      std::this_thread::sleep_for(std::chrono::milliseconds(100));
                      if (options_.on_close) {
                        options_.on_close();
                      } else {
                        stop();
                      }
                    }).detach();
                  } else {
                    response.status = kRejected;
                    send(response, fmt::format("{} is not available in the browser", name),
                                         kText);
                  }
                });

  server_->Get(R"(/bridge/blob/([0-9]+))",
               [this](const Request& request, Response& response) {
                 auto blob = blobs_.take(request.matches[1].str());
                 if (!blob) {
                   response.status = 404;
                   return;
                 }
                 send(response, std::move(*blob), kJson);
               });

  server_->Get(R"(/bridge/events)", [this](const Request& request, Response& response) {
    connections_.streaming(request.remote_port);
    auto subscriber = std::make_shared<Subscriber>();
    {
      const std::lock_guard lock(mutex_);
      subscriber->messages.swap(undelivered_);
      subscribers_.push_back(subscriber);
      // Each stream holds a connection; a page that reconnects replaces its
      // old stream, so the oldest one goes.
      if (subscribers_.size() > kMaxEventStreams) {
        subscribers_.front()->ended = true;
        subscriber->messages.insert(subscriber->messages.begin(),
                                    std::make_move_iterator(subscribers_.front()->messages.begin()),
                                    std::make_move_iterator(subscribers_.front()->messages.end()));
        subscribers_.front()->messages.clear();
        subscribers_.erase(subscribers_.begin());
      }
    }
    changed_.notify_all();
    response.set_chunked_content_provider(
        "text/event-stream",
        [this, subscriber](std::size_t, httplib::DataSink& sink) {
          std::deque<std::string> batch;
          {
            std::unique_lock lock(mutex_);
            changed_.wait_for(lock, kKeepAliveComment, [&] {
              return stopping_ || subscriber->ended || !subscriber->messages.empty();
            });
            if (stopping_ || subscriber->ended) return false;
            batch.swap(subscriber->messages);
          }
          if (batch.empty()) {
            static constexpr std::string_view kComment = ": keep-alive\n\n";
            return sink.write(kComment.data(), kComment.size());
          }
          for (std::size_t index = 0; index < batch.size(); ++index) {
            const std::string record = sse_record(batch[index]);
            if (!sink.write(record.data(), record.size())) {
              // The page went away mid-batch: keep the rest for the next one.
              const std::lock_guard lock(mutex_);
              undelivered_.insert(undelivered_.end(),
                                  std::make_move_iterator(batch.begin() + static_cast<long>(index)),
                                  std::make_move_iterator(batch.end()));
              return false;
            }
          }
          return true;
        },
        [this, subscriber](bool) {
          const std::lock_guard lock(mutex_);
          std::erase(subscribers_, subscriber);
          if (subscribers_.empty()) {
            undelivered_.insert(undelivered_.end(),
                                std::make_move_iterator(subscriber->messages.begin()),
                                std::make_move_iterator(subscriber->messages.end()));
          }
        });
  });

  server_->Get(R"(/manual(/.*))", [this](const Request& request, Response& response) {
    auto file = options_.manual ? options_.manual->find(request.matches[1].str()) : std::nullopt;
    if (!file) {
      refuse(response, 404, "not found");
      return;
    }
    send(response, std::move(file->content), file->mime_type);
  });

  // A check report, so the browser can open it in a tab of its own: only a
  // report this program's runs wrote, never a path a request makes up. It is
  // a page of its own making, without scripts, and may run none.
  server_->Get("/report", [](const Request& request, Response& response) {
    const std::string named = request.get_param_value("path");
    const std::filesystem::path report = common::path_from_utf8(named);
    if (named.empty() || !written_outputs().is_report(report)) {
      refuse(response, 404, "不是本程序生成的检查报告");
      return;
    }
    std::error_code error;
    const auto size = std::filesystem::file_size(report, error);
    if (error || size > kMaxReportBytes) {
      common::log_error(fmt::format("report: {} unreadable or too large ({} bytes)", named,
                                    error ? 0 : size));
      refuse(response, error ? 404 : 413,
             fmt::format("检查报告“{}”{}", named, error ? "已不存在或无法读取" : "过大，请在文件夹中直接打开"));
      return;
    }
    std::ifstream file(report, std::ios::binary);
    std::string content((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (!file && !file.eof()) {
      refuse(response, 404, fmt::format("检查报告“{}”无法读取", named));
      return;
    }
    response.set_header("Content-Security-Policy",
                        "sandbox; default-src 'none'; style-src 'unsafe-inline'; img-src data:");
    send(response, std::move(content), kHtml);
  });

  // Last: everything else is a page file.
  server_->Get(R"((/.*))", [this](const Request& request, Response& response) {
    auto file = pages_.find(request.matches[1].str());
    if (!file) {
      response.status = 404;
      send(response, "not found", kText);
      return;
    }
    send(response, std::move(file->content), file->mime_type);
  });
}

}  // namespace tabrivo::app::serve
