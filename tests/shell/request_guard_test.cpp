/*
 * Tests the rules that decide whether a request may reach the server, using tables of plain text
 * inputs and no socket. The first tests take the parts singly: token, cookie lookup, secret
 * comparison, Host, Origin, fetch site and path. The last passes whole request heads to
 * head_refusal, where the parts meet: a head needs one Host header naming the loopback address and
 * port, plus either the token in its path or the session in its cookie. An empty result means
 * admitted; otherwise it holds the HTTP status of the refusal.
 */
#include "app/serve/request_guard.h"

#include <gtest/gtest.h>

namespace tabrivo::app::serve {
namespace {

TEST(RequestGuard, TokensAreRandomHex) {
  const std::string first = make_token();
  const std::string second = make_token();
  EXPECT_EQ(first.size(), 32u);
  EXPECT_EQ(first.find_first_not_of("0123456789abcdef"), std::string::npos);
  EXPECT_NE(first, second);
}

TEST(RequestGuard, CookieValuesAreFoundByExactName) {
  struct Case {
    std::string_view header;
    std::optional<std::string_view> value;
  };
  // The name must match from end to end: tabrivo_81234 only begins with the wanted name, and
  // xtabrivo_8123 only ends with it. A name without "=" counts as no cookie, not as an empty
  // value.
  const Case cases[] = {
      {"tabrivo_8123=abc", "abc"},
      {"other=1; tabrivo_8123=abc; last=2", "abc"},
      {"tabrivo_81234=abc", std::nullopt},
      {"xtabrivo_8123=abc", std::nullopt},
      {"tabrivo_8123", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(cookie_value(c.header, "tabrivo_8123"), c.value) << c.header;
  }
  EXPECT_TRUE(secrets_equal("abc", "abc"));
  EXPECT_FALSE(secrets_equal("abc", "abd"));
  // A shorter text that agrees as far as it goes must still differ, so the lengths count too.
  EXPECT_FALSE(secrets_equal("abc", "ab"));
}

TEST(RequestGuard, HostMustNameTheLoopbackAddressAndPort) {
  struct Case {
    std::string_view host;
    bool allowed;
  };
  constexpr Case kCases[] = {
      {"127.0.0.1:8123", true},
      {"localhost:8123", true},
      {"127.0.0.1:8124", false},
      {"127.0.0.1", false},
      {"evil.example:8123", false},  // a rebinding name resolving to 127.0.0.1
      {"LOCALHOST.evil:8123", false},
      {"", false},
  };
  for (const Case& c : kCases) EXPECT_EQ(host_allowed(c.host, 8123), c.allowed) << c.host;
}

TEST(RequestGuard, OnlyOurOwnOriginOrNone) {
  struct Case {
    std::string_view origin;
    bool allowed;
  };
  // Empty stands for no origin given and passes, while the literal text "null" is an origin of its
  // own and is refused. Scheme and port count as well as the host.
  constexpr Case kCases[] = {
      {"", true},
      {"http://127.0.0.1:8123", true},
      {"http://localhost:8123", true},
      {"null", false},
      {"http://127.0.0.1:9000", false},
      {"https://127.0.0.1:8123", false},
      {"http://evil.example", false},
  };
  for (const Case& c : kCases) EXPECT_EQ(origin_allowed(c.origin, 8123), c.allowed) << c.origin;

  EXPECT_TRUE(fetch_site_allowed(""));
  EXPECT_TRUE(fetch_site_allowed("same-origin"));
  EXPECT_TRUE(fetch_site_allowed("none"));
  EXPECT_FALSE(fetch_site_allowed("cross-site"));
  EXPECT_FALSE(fetch_site_allowed("same-site"));
}

TEST(RequestGuard, PathMustStartWithTheToken) {
  constexpr std::string_view kToken = "0123456789abcdef0123456789abcdef";
  struct Case {
    std::string_view path;
    std::optional<std::string_view> below;
  };
  // An empty result and no result differ: the bare token is admitted with nothing below it, while
  // nullopt means the token did not match. After the 32 characters the path must end or go on with
  // "/", so one extra "0" is refused.
  const Case cases[] = {
      {"/0123456789abcdef0123456789abcdef/", "/"},
      {"/0123456789abcdef0123456789abcdef/assets/index.js", "/assets/index.js"},
      {"/0123456789abcdef0123456789abcdef", ""},
      {"/0123456789abcdef0123456789abcdee/", std::nullopt},
      {"/0123456789abcdef0123456789abcdef0/", std::nullopt},
      {"/0123456789abcdef", std::nullopt},
      {"/index.html", std::nullopt},
      {"/", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(path_below_token(c.path, kToken), c.below) << c.path;
  // With an empty token, "//" would fit the pattern of slash, token, slash, so this case needs its
  // own refusal.
  EXPECT_EQ(path_below_token("//", ""), std::nullopt) << "an empty token admits nothing";
}

// The first head of a connection, checked before the server reads it.
TEST(RequestGuard, AHeadIsAdmittedOnlyWithTheStartAddressOrTheSessionAndOurHost) {
  const std::string token(32, 'a');
  const std::string session(32, 'b');
  const Admission admission{token, session, "tabrivo_8123", 8123};
  const std::string host = "Host: 127.0.0.1:8123\r\n";
  const std::string cookie = "Cookie: x=1; tabrivo_8123=" + session + "\r\n";
  struct Case {
    std::string head;
    std::optional<int> refusal;
    const char* why;
  };
  // 400 marks a head that cannot be judged (no Host or two, a broken line) and 403 a well-formed
  // one that lacks the right to enter. The 400 rows carry the valid cookie, so only their form can
  // be the cause.
  const Case cases[] = {
      {"GET /" + token + "/ HTTP/1.1\r\n" + host + "\r\n", std::nullopt, "the start address"},
      {"GET /" + token + "?x=1 HTTP/1.1\r\n" + host + "\r\n", std::nullopt, "the start address with a query"},
      {"POST /bridge/call/x HTTP/1.1\r\n" + host + cookie + "\r\n", std::nullopt, "the session"},
      {"GET / HTTP/1.1\r\nhost: 127.0.0.1:8123\r\ncookie: tabrivo_8123=" + session + "\r\n\r\n", std::nullopt,
       "header names in any case"},
      {"POST /bridge/call/x HTTP/1.1\r\n" + host + "Transfer-Encoding: chunked\r\n\r\n", 403, "no cookie"},
      {"GET / HTTP/1.1\r\n" + host + "Cookie: tabrivo_8123=" + std::string(32, 'c') + "\r\n\r\n", 403,
       "a wrong session"},
      {"GET /" + std::string(32, 'c') + "/ HTTP/1.1\r\n" + host + "\r\n", 403, "a wrong token"},
      {"GET / HTTP/1.1\r\nHost: evil.example:8123\r\n" + cookie + "\r\n", 403, "another host"},
      {"GET / HTTP/1.1\r\n" + host + host + cookie + "\r\n", 400, "two Host headers"},
      {"GET / HTTP/1.1\r\n" + cookie + "\r\n", 400, "no Host header"},
      {"GET / HTTP/1.1\r\n" + host + "no colon\r\n" + cookie + "\r\n", 400, "a header line without a colon"},
      {"GET\r\n" + host + cookie + "\r\n", 400, "a request line without a path"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(head_refusal(c.head, admission), c.refusal) << c.why;
  }
}

}  // namespace
}  // namespace tabrivo::app::serve
