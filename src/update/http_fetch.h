// One HTTP GET with a deadline on the response head and on the body. The
// only file of the update check that talks to the network.
#pragma once

#include <chrono>
#include <cstddef>
#include <string>

namespace tabrivo::update::detail {

struct FetchLimits {
  std::chrono::milliseconds head_time_limit;
  std::chrono::milliseconds body_time_limit;
  std::size_t body_size_limit;
};

struct FetchOutcome {
  enum class Kind {
    NoAnswer,        // no response head within the limit (refused, unresolved, silent)
    BodyUnreadable,  // the head came, the whole body did not
    Answered,
  };
  Kind kind = Kind::NoAnswer;
  std::string content_type;  // the Content-Type header, empty when absent
  std::string body;          // the raw bytes, after any content coding is undone
  std::string failure;       // what went wrong, for the log
  int status = 0;            // the HTTP status when Answered
};

// Splits "scheme://host:port/prefix/" into the address the client connects
// to and the path prefix ("/prefix", no trailing slash).
struct SplitAddress {
  std::string scheme_host_port;
  std::string path_prefix;
};
SplitAddress split_base_address(std::string_view base_address);

// GETs base_address + path. Returns within about head_time_limit (plus
// body_time_limit once the head has come), whatever the server does: a
// request that overruns is abandoned and its connection shut down in the
// background. Thread-safe; never throws for network failures.
FetchOutcome fetch(std::string_view base_address, std::string_view path, const FetchLimits& limits);

}  // namespace tabrivo::update::detail
