// The checks every request to the browser mode passes before it is routed
// (and before its body is read): the server listens on 127.0.0.1 only, but
// any web page the user visits can make the browser send requests there, and
// any local user can connect, so
//   - the start address carries a random token that works once: it sets an
//     HttpOnly, SameSite=Strict session cookie, which every later request
//     must carry (the token never has to stay secret after that),
//   - exactly one Host header, naming the loopback address we serve on (a
//     rebinding DNS name resolving to 127.0.0.1 fails here),
//   - a request from another origin is refused,
//   - a compressed body is refused (nothing of ours sends one, and it could
//     inflate past the body limit).
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tabrivo::app::serve {

// 128 random bits as 32 hex digits.
std::string make_token();

bool host_allowed(std::string_view host, int port);

// `origin`: the Origin header, empty when absent (a plain navigation).
bool origin_allowed(std::string_view origin, int port);

// `fetch_site`: the Sec-Fetch-Site header, empty when absent.
bool fetch_site_allowed(std::string_view fetch_site);

// Compares two secrets in constant time.
bool secrets_equal(std::string_view left, std::string_view right);

// The value of cookie `name` in a Cookie header, if present.
std::optional<std::string_view> cookie_value(std::string_view cookie_header, std::string_view name);

// The path below "/<token>", starting with "/", when `path` carries the
// token; nothing otherwise. The token is compared in constant time.
std::optional<std::string_view> path_below_token(std::string_view path, std::string_view token);

// What the first request head of a connection must show before the server
// reads anything of it (ConnectionGuard's admission): the request line and
// headers as received, up to and including the blank line.
struct Admission {
  std::string_view token;        // the start address's
  std::string_view session;      // the cookie's value
  std::string_view cookie_name;
  int port = 0;
};

// The status a head is refused with (400 malformed, 403 neither the start
// address nor the session's cookie, or a Host other than ours), or nothing
// when it may be served. Only cheap checks on bytes already received: the
// full checks run again once the library has parsed the request.
std::optional<int> head_refusal(std::string_view head, const Admission& admission);

}  // namespace tabrivo::app::serve
