// Where and how patiently the update check asks for the latest version.
// The defaults are the product's; tests shorten the limits and record the
// pauses instead of sleeping through them.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace tabrivo::update {

// The endpoint that names the latest published version.
inline constexpr std::string_view kLatestVersionPath = "/version/update/latest";

struct UpdateSettings {
  // scheme://host:port, optionally followed by a path prefix; empty: no
  // update server, so no check.
  std::string base_address;
  // The response head must arrive within this time after the request starts.
  std::chrono::milliseconds head_time_limit{3000};
  // A body that has not fully arrived this long after the head is unreadable;
  // without it a stalled server would keep the start page waiting forever.
  std::chrono::milliseconds body_time_limit{3000};
  // How long a failed check waits before it replies.
  std::chrono::milliseconds failure_pause{3000};
  // The answer is a small JSON object; anything larger is not one.
  std::size_t body_size_limit = std::size_t{1} << 20;
  // Waits for the given time; sleeps the calling thread when empty.
  std::function<void(std::chrono::milliseconds)> pause;

  // The build's base address, or TABRIVO_UPDATE_URL when that is set and
  // not empty; the product's limits.
  static UpdateSettings from_environment();
};

// The build's base address (TABRIVO_UPDATE_SERVER at configure time).
std::string_view built_in_base_address() noexcept;

// The web pages the program may send the user to; an empty address means the
// build names none, and the pages then show no link to it.
struct ProductPages {
  std::string download;        // where a new version is downloaded
  std::string video_tutorial;  // the video tutorial

  // The build's addresses (TABRIVO_DOWNLOAD_PAGE_URL and
  // TABRIVO_VIDEO_TUTORIAL_URL at configure time), each replaced by the
  // environment variable of the same name when that is set and not empty.
  static ProductPages from_environment();
};

}  // namespace tabrivo::update
