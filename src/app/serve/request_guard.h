// The checks every request to the browser mode passes before it is routed:
// the server listens on 127.0.0.1 only, but any web page the user visits can
// make the browser send requests there, so
//   - every path starts with the random token of the start address,
//   - the Host header must name the loopback address we serve on (a
//     rebinding DNS name resolving to 127.0.0.1 fails here),
//   - a request from another origin is refused.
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

// The path below "/<token>", starting with "/", when `path` carries the
// token; nothing otherwise. The token is compared in constant time.
std::optional<std::string_view> path_below_token(std::string_view path, std::string_view token);

}  // namespace tabrivo::app::serve
