// One-shot blobs: large event payloads wait here until the page fetches them
// once through its transport (custom scheme or HTTP), so a 100 MB grid never
// travels through a script-evaluation string.
#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>

namespace tabrivo::app {

class BlobStore {
 public:
  // Keeps `content` and returns the id the page fetches it by. Thread-safe.
  std::string put(std::string content);
  // Hands the blob over and forgets it; nothing for an unknown or taken id.
  std::optional<std::string> take(const std::string& id);
  // Drops every blob (the page that would fetch them has gone).
  void clear();
  // Drops the blobs kept longer than `lifetime`: a page that has not fetched
  // a grid by then never will, and a few of them would hold gigabytes.
  // Returns how many were dropped.
  std::size_t drop_older_than(std::chrono::steady_clock::duration lifetime);
  std::size_t size() const;

 private:
  mutable std::mutex mutex_;
  std::uint64_t next_ = 1;
  struct Blob {
    std::string content;
    std::chrono::steady_clock::time_point kept_at;
  };
  std::map<std::string, Blob, std::less<>> blobs_;
};

}  // namespace tabrivo::app
