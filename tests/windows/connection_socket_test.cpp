/*
 * Checks the helpers that look at a connection before the library reads from it, using real
 * loopback sockets. The fixture builds a fresh connected pair for each test; the test plays the
 * client through client_ and hands the other end to the helpers. The helpers must tell apart a
 * connection with nothing to read yet, one with bytes queued and one the peer has closed. Peeked
 * bytes stay queued, which a final recv confirms.
 */
#include "app/serve/connection_socket.h"

#include <gtest/gtest.h>
#include <winsock2.h>
#include <ws2tcpip.h>

#include <chrono>
#include <string>
#include <thread>

namespace tabrivo::app::serve {
namespace {

using namespace std::chrono_literals;
namespace sockets = connection_socket;

// A connected pair over 127.0.0.1: `client` as a browser holds it,
// `accepted` as the server's listener hands it on (blocking, as accepted).
class WindowsConnectionSocket : public ::testing::Test {
 protected:
  void SetUp() override {
    WSADATA data{};
    ASSERT_EQ(::WSAStartup(MAKEWORD(2, 2), &data), 0);
    listener_ = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    // The port stays 0, so the system picks a free one. getsockname writes the chosen port back
    // into address, which connect then uses.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(listener_, 1), 0);
    int size = sizeof address;
    ASSERT_EQ(::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size), 0);
    server_port_ = ntohs(address.sin_port);
    client_ = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    // This completes before accept is called, because the system finishes the handshake for the
    // listen queue; one thread can therefore play both ends.
    ASSERT_EQ(::connect(client_, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    accepted_ = ::accept(listener_, nullptr, nullptr);
    ASSERT_NE(accepted_, INVALID_SOCKET);
  }
  // A test that closes client_ itself must set it to INVALID_SOCKET, or this would close the same
  // handle value twice.
  void TearDown() override {
    if (client_ != INVALID_SOCKET) ::closesocket(client_);
    ::closesocket(accepted_);
    ::closesocket(listener_);
    ::WSACleanup();
  }
  // A failed ASSERT returns from this helper only, so the calling test goes on.
  void client_sends(std::string_view bytes) {
    ASSERT_EQ(::send(client_, bytes.data(), static_cast<int>(bytes.size()), 0), static_cast<int>(bytes.size()));
  }
  Socket accepted() const { return static_cast<Socket>(accepted_); }

  SOCKET listener_ = INVALID_SOCKET;
  SOCKET client_ = INVALID_SOCKET;
  SOCKET accepted_ = INVALID_SOCKET;
  int server_port_ = 0;
};

TEST_F(WindowsConnectionSocket, TellsItsPorts) {
  sockaddr_in client{};
  int size = sizeof client;
  ASSERT_EQ(::getsockname(client_, reinterpret_cast<sockaddr*>(&client), &size), 0);
  // The local port comes first, then the peer's; seen from the accepted end, the server's port is
  // the local one.
  EXPECT_EQ(sockets::ports_of(accepted()), std::make_pair(server_port_, static_cast<int>(ntohs(client.sin_port))));
  EXPECT_EQ(sockets::ports_of(static_cast<Socket>(INVALID_SOCKET)), std::make_pair(-1, -1));
}

// A head arrives in pieces: peeking never waits and never takes the bytes,
// waiting wakes for new bytes only, not for those already seen.
TEST_F(WindowsConnectionSocket, PeeksWithoutWaitingAndWaitsOnlyForNewBytes) {
  char buffer[64];
  // -1 means nothing has arrived yet, while 0 is the answer after the peer closes.
  EXPECT_EQ(sockets::peek(accepted(), buffer, sizeof buffer), -1);
  EXPECT_EQ(sockets::wait_for_more(accepted(), 0, 50ms), sockets::Waited::TimedOut);

  client_sends("GET / HTTP/1.1\r\n");
  EXPECT_EQ(sockets::wait_for_more(accepted(), 0, 2000ms), sockets::Waited::More);
  EXPECT_EQ(sockets::peek(accepted(), buffer, sizeof buffer), 16);
  const auto start = std::chrono::steady_clock::now();
  // The 16 queued bytes keep the socket readable, so a bare readiness wait would return at once.
  // Passing 16 as the count already seen must make it last the full 100 ms.
  EXPECT_EQ(sockets::wait_for_more(accepted(), 16, 100ms), sockets::Waited::TimedOut);
  EXPECT_GE(std::chrono::steady_clock::now() - start, 100ms);

  std::thread later([this] {
    std::this_thread::sleep_for(50ms);
    client_sends("Host: x\r\n\r\n");
  });
  EXPECT_EQ(sockets::wait_for_more(accepted(), 16, 2000ms), sockets::Waited::More);
  later.join();
  // 16 bytes of request line plus 11 of "Host: x" with its two line ends make 27.
  EXPECT_EQ(sockets::peek(accepted(), buffer, sizeof buffer), 27);
  // Still there for the library to read.
  EXPECT_EQ(::recv(accepted_, buffer, sizeof buffer, 0), 27);
}

TEST_F(WindowsConnectionSocket, SeesThePeerClose) {
  ::closesocket(client_);
  client_ = INVALID_SOCKET;
  char buffer[8];
  EXPECT_EQ(sockets::wait_for_more(accepted(), 0, 2000ms), sockets::Waited::Closed);
  EXPECT_EQ(sockets::peek(accepted(), buffer, sizeof buffer), 0);
}

// A refusal: the answer reaches the client, and the shut-down socket ends
// both the client's reads and the server's own.
TEST_F(WindowsConnectionSocket, SendsAnAnswerAndShutsDown) {
  sockets::send_now(accepted(), "HTTP/1.1 503 x\r\n\r\n");
  sockets::shut_down(accepted());
  std::string received(64, '\0');
  int total = 0;
  // TCP may deliver the answer in pieces, so they are added up until recv returns 0, which the
  // shutdown brings about.
  for (int count; (count = ::recv(client_, received.data() + total, 64 - total, 0)) > 0;) total += count;
  EXPECT_EQ(received.substr(0, static_cast<std::size_t>(total)), "HTTP/1.1 503 x\r\n\r\n");
  char buffer[8];
  EXPECT_LE(::recv(accepted_, buffer, sizeof buffer, 0), 0);
}

}  // namespace
}  // namespace tabrivo::app::serve
