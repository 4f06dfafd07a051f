// The files this program's generation runs wrote: the only paths open_output
// shows, and of them the check reports the browser mode serves. A page can
// name one of them, never make the program open a path of its own choosing.
#pragma once

#include <filesystem>
#include <mutex>
#include <set>
#include <vector>

namespace tabrivo::app {

class WrittenOutputs {
 public:
  void remember(const std::vector<std::filesystem::path>& files);
  bool contains(const std::filesystem::path& file) const;
  // A check report is also one of the files (contains() is true for it).
  void remember_report(const std::filesystem::path& report);
  bool is_report(const std::filesystem::path& file) const;

 private:
  mutable std::mutex mutex_;
  std::set<std::filesystem::path> files_;
  std::set<std::filesystem::path> reports_;
};

// The process's one list, shared by every command table.
WrittenOutputs& written_outputs();

}  // namespace tabrivo::app
