/*
 * Decides from header text alone whether a request belongs to the session, through small checks
 * that keep no state. head_refusal() joins them for a raw, unparsed head: it cuts out the path,
 * walks the header lines, and accepts either the session cookie or a path carrying the token,
 * provided the Host fits. The returned views point into the caller's text, which must outlive
 * them.
 */
#include "app/serve/request_guard.h"

#include <fmt/format.h>

#include <array>
#include <random>

namespace tabrivo::app::serve {
bool secrets_equal(std::string_view left, std::string_view right) {
  if (left.size() != right.size()) return false;
  // Collects differing bits over the full length, so the time taken does not show where the first
  // mismatch lies; only unequal lengths return early.
  unsigned char difference = 0;
  for (std::size_t index = 0; index < left.size(); ++index) {
    difference = static_cast<unsigned char>(difference | (left[index] ^ right[index]));
  }
  return difference == 0;
}

// The first cookie of that name wins, and its value runs to the next semicolon: for `b`, "a=1;
// b=2=3" gives "2=3".
std::optional<std::string_view> cookie_value(std::string_view cookie_header, std::string_view name) {
  while (!cookie_header.empty()) {
    const std::size_t end = cookie_header.find(';');
    std::string_view pair = cookie_header.substr(0, end);
    // Without the npos case, end + 1 would wrap to 0 and the last pair would be read again for
    // ever.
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
  // Zero padding keeps each 32-bit word at eight digits, so the length is the same for every
  // token.
  for (int word = 0; word < 4; ++word) token += fmt::format("{:08x}", source());
  return token;
}

// The port must be written out and the match is exact, letter case included.
bool host_allowed(std::string_view host, int port) {
  return host == fmt::format("127.0.0.1:{}", port) || host == fmt::format("localhost:{}", port);
}

// An opaque origin, sent as the text "null", is not empty and so is refused.
bool origin_allowed(std::string_view origin, int port) {
  return origin.empty() || origin == fmt::format("http://127.0.0.1:{}", port) ||
         origin == fmt::format("http://localhost:{}", port);
}

bool fetch_site_allowed(std::string_view fetch_site) {
  return fetch_site.empty() || fetch_site == "same-origin" || fetch_site == "none";
}

std::optional<std::string_view> path_below_token(std::string_view path, std::string_view token) {
  // With an empty token the path "/" would otherwise match, as two empty views compare equal.
  if (token.empty() || path.size() < token.size() + 1 || path.front() != '/') return std::nullopt;
  if (!secrets_equal(path.substr(1, token.size()), token)) return std::nullopt;
  std::string_view rest = path.substr(token.size() + 1);
  // The token must fill its whole path segment: for token "abc", "/abc/x" gives "/x" and "/abc"
  // gives an empty rest, but "/abcd" gives nothing.
  if (!rest.empty() && rest.front() != '/') return std::nullopt;
  return rest;
}

namespace {

// Header names ignore case; folding only A to Z keeps the result independent of the locale.
bool same_name(std::string_view left, std::string_view right) {
  if (left.size() != right.size()) return false;
  for (std::size_t k = 0; k < left.size(); ++k) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lower(left[k]) != lower(right[k])) return false;
  }
  return true;
}

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

}  // namespace

std::optional<int> head_refusal(std::string_view head, const Admission& admission) {
  constexpr int kMalformed = 400;
  constexpr int kForbidden = 403;
  std::size_t end = head.find("\r\n");
  if (end == std::string_view::npos) return kMalformed;
  const std::string_view request_line = head.substr(0, end);
  const std::size_t first_space = request_line.find(' ');
  const std::size_t last_space = request_line.rfind(' ');
  // Two separate spaces are needed, as in "GET /x HTTP/1.1"; with a single one both searches find
  // the same place.
  if (first_space == std::string_view::npos || last_space == first_space) return kMalformed;
  std::string_view path = request_line.substr(first_space + 1, last_space - first_space - 1);
  path = path.substr(0, path.find('?'));

  std::size_t hosts = 0;
  bool host_ok = false;
  bool has_session = false;
  // Each round starts just past the previous line break; a line of length zero is the blank line
  // that ends the headers.
  for (std::size_t start = end + 2; start < head.size(); start = end + 2) {
    end = head.find("\r\n", start);
    if (end == std::string_view::npos || end == start) break;
    const std::string_view line = head.substr(start, end - start);
    const std::size_t colon = line.find(':');
    if (colon == std::string_view::npos) return kMalformed;
    const std::string_view name = line.substr(0, colon);
    const std::string_view value = trimmed(line.substr(colon + 1));
    if (same_name(name, "Host")) {
      ++hosts;
      // Holds the verdict on the latest Host line, which counts only because any number other than
      // one is refused below.
      host_ok = host_allowed(value, admission.port);
    } else if (same_name(name, "Cookie")) {
      const auto cookie = cookie_value(value, admission.cookie_name);
      // Cookies may be spread over several header lines; one match is enough and a later line
      // cannot undo it.
      has_session = has_session || (cookie && secrets_equal(*cookie, admission.session));
    }
  }
  if (hosts != 1) return kMalformed;
  if (!host_ok) return kForbidden;
  // Tests whether a rest was returned, not what it holds, so the bare "/<token>" with its empty
  // rest is admitted too.
  if (has_session || path_below_token(path, admission.token)) return std::nullopt;
  return kForbidden;
}

}  // namespace tabrivo::app::serve
