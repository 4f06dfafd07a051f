#include "update/http_fetch.h"

#include <fmt/format.h>
#include <httplib.h>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

namespace tabrivo::update::detail {
namespace {

// State shared by the caller and the thread that runs the request. The
// request runs on a thread of its own because cpp-httplib has no deadline for
// the whole head: its timeouts apply per connect and per read, and name
// resolution has none. The caller waits with a deadline and may leave the
// exchange behind; whichever thread lets go of it last frees it.
struct Exchange {
  explicit Exchange(const std::string& address) : client(address) {}

  httplib::Client client;
  std::mutex mutex;
  std::condition_variable changed;
  bool head_arrived = false;
  bool finished = false;
  bool too_large = false;
  int status = 0;
  httplib::Error error = httplib::Error::Success;
  std::string content_type;
  std::string body;  // written by the request thread only until `finished`
};

// Shuts the connection of an abandoned request. stop() may block while the
// client resolves the host name, so it runs on a thread of its own.
void abandon(const std::shared_ptr<Exchange>& exchange) {
  std::thread([exchange] { exchange->client.stop(); }).detach();
}

void run_request(const std::shared_ptr<Exchange>& exchange, const std::string& path,
                 std::size_t body_size_limit) {
  Exchange& state = *exchange;
  const httplib::Result result = state.client.Get(
      path,
      [&state](const httplib::Response& response) {
        const std::lock_guard lock(state.mutex);
        state.head_arrived = true;
        state.status = response.status;
        state.content_type = response.get_header_value("Content-Type");
        state.changed.notify_all();
        return true;
      },
      [&state, body_size_limit](const char* data, std::size_t length) {
        if (state.body.size() + length > body_size_limit) {
          state.too_large = true;
          return false;
        }
        state.body.append(data, length);
        return true;
      });
  const std::lock_guard lock(state.mutex);
  // cpp-httplib skips the response handler for a 204, which has no body.
  if (result && !state.head_arrived) {
    state.head_arrived = true;
    state.status = result->status;
    state.content_type = result->get_header_value("Content-Type");
  }
  state.finished = true;
  state.error = result.error();
  state.changed.notify_all();
}

}  // namespace

SplitAddress split_base_address(std::string_view base_address) {
  const std::size_t scheme_end = base_address.find("://");
  const std::size_t host_start = scheme_end == std::string_view::npos ? 0 : scheme_end + 3;
  const std::size_t path_start = base_address.find('/', host_start);
  if (path_start == std::string_view::npos) return {std::string(base_address), {}};
  std::string_view prefix = base_address.substr(path_start);
  while (!prefix.empty() && prefix.back() == '/') prefix.remove_suffix(1);
  return {std::string(base_address.substr(0, path_start)), std::string(prefix)};
}

FetchOutcome fetch(std::string_view base_address, std::string_view path, const FetchLimits& limits) {
  const auto start = std::chrono::steady_clock::now();
  const SplitAddress address = split_base_address(base_address);
  const std::string full_path = address.path_prefix + std::string(path);

  std::shared_ptr<Exchange> exchange;
  try {
    exchange = std::make_shared<Exchange>(address.scheme_host_port);
  } catch (const std::exception& error) {  // cpp-httplib throws for a scheme it does not speak
    return {FetchOutcome::Kind::NoAnswer, {}, {},
            fmt::format("not a usable server address: {}: {}", base_address, error.what())};
  }
  if (!exchange->client.is_valid()) {
    return {FetchOutcome::Kind::NoAnswer, {}, {},
            fmt::format("not a usable server address: {}", base_address)};
  }
  const auto head_seconds = std::chrono::duration_cast<std::chrono::seconds>(limits.head_time_limit);
  const auto head_micros = std::chrono::duration_cast<std::chrono::microseconds>(
      limits.head_time_limit - head_seconds);
  exchange->client.set_connection_timeout(head_seconds.count(), head_micros.count());
  exchange->client.set_read_timeout(
      std::chrono::duration_cast<std::chrono::seconds>(limits.head_time_limit + limits.body_time_limit)
          .count() + 1,
      0);
  exchange->client.set_keep_alive(false);

  std::thread([exchange, full_path, size_limit = limits.body_size_limit] {
    run_request(exchange, full_path, size_limit);
  }).detach();

  std::unique_lock lock(exchange->mutex);
  const bool head_or_end = exchange->changed.wait_until(
      lock, start + limits.head_time_limit,
      [&] { return exchange->head_arrived || exchange->finished; });
  if (!head_or_end || !exchange->head_arrived) {
    std::string failure =
        head_or_end ? fmt::format("request failed: {}", httplib::to_string(exchange->error))
                    : fmt::format("no response head within {} ms", limits.head_time_limit.count());
    lock.unlock();
    if (!head_or_end) abandon(exchange);
    return {FetchOutcome::Kind::NoAnswer, {}, {}, std::move(failure)};
  }

  const bool body_done = exchange->changed.wait_until(
      lock, std::chrono::steady_clock::now() + limits.body_time_limit,
      [&] { return exchange->finished; });
  if (!body_done) {
    lock.unlock();
    abandon(exchange);
    return {FetchOutcome::Kind::BodyUnreadable, {}, {},
            fmt::format("body not complete within {} ms", limits.body_time_limit.count())};
  }
  if (exchange->too_large) {
    return {FetchOutcome::Kind::BodyUnreadable, {}, {},
            fmt::format("body larger than {} bytes", limits.body_size_limit)};
  }
  if (exchange->error != httplib::Error::Success) {
    return {FetchOutcome::Kind::BodyUnreadable, {}, {},
            fmt::format("body could not be read: {}", httplib::to_string(exchange->error))};
  }
  return {FetchOutcome::Kind::Answered, std::move(exchange->content_type),
          std::move(exchange->body), {}, exchange->status};
}

}  // namespace tabrivo::update::detail
