#include "app/serve/request_guard.h"

#include <fmt/format.h>

#include <array>
#include <random>

namespace tabrivo::app::serve {
bool secrets_equal(std::string_view left, std::string_view right) {
  if (left.size() != right.size()) return false;
  unsigned char difference = 0;
  for (std::size_t index = 0; index < left.size(); ++index) {
    difference = static_cast<unsigned char>(difference | (left[index] ^ right[index]));
  }
  return difference == 0;
}

std::optional<std::string_view> cookie_value(std::string_view cookie_header, std::string_view name) {
  while (!cookie_header.empty()) {
    const std::size_t end = cookie_header.find(';');
    std::string_view pair = cookie_header.substr(0, end);
    cookie_header = end == std::string_view::npos ? std::string_view() : cookie_header.substr(end + 1);
    while (!pair.empty() && pair.front() == ' ') pair.remove_prefix(1);
    const std::size_t equals = pair.find('=');
    if (equals != std::string_view::npos && pair.substr(0, equals) == name) {
      return pair.substr(equals + 1);
    }
  }
  return std::nullopt;
}

std::string make_token() {
  // libstdc++'s random_device reads the kernel's random source.
  std::random_device source;
  std::string token;
  for (int word = 0; word < 4; ++word) token += fmt::format("{:08x}", source());
  return token;
}

bool host_allowed(std::string_view host, int port) {
  return host == fmt::format("127.0.0.1:{}", port) || host == fmt::format("localhost:{}", port);
}

bool origin_allowed(std::string_view origin, int port) {
  return origin.empty() || origin == fmt::format("http://127.0.0.1:{}", port) ||
         origin == fmt::format("http://localhost:{}", port);
}

bool fetch_site_allowed(std::string_view fetch_site) {
  return fetch_site.empty() || fetch_site == "same-origin" || fetch_site == "none";
}

std::optional<std::string_view> path_below_token(std::string_view path, std::string_view token) {
  if (token.empty() || path.size() < token.size() + 1 || path.front() != '/') return std::nullopt;
  if (!secrets_equal(path.substr(1, token.size()), token)) return std::nullopt;
  std::string_view rest = path.substr(token.size() + 1);
  if (!rest.empty() && rest.front() != '/') return std::nullopt;
  return rest;
}

}  // namespace tabrivo::app::serve
