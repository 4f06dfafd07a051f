// A scratch folder per test and a stand-in help viewer: a shell script that
// records its process id and arguments, then exits or stays open.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace tabrivo::help::testing {

class ScratchFolder {
 public:
  ScratchFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "tabrivo-help-XXXXXX").string();
    path_ = ::mkdtemp(pattern.data());
  }
  ~ScratchFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

inline std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

inline void write_file(const std::filesystem::path& path, std::string_view content) {
  std::ofstream(path, std::ios::binary) << content;
}

// One line a start: "<pid> <argument count> <first argument>".
struct ViewerStart {
  pid_t pid = 0;
  int argument_count = 0;
  std::string argument;
};

enum class ViewerBehaviour {
  ExitAtOnce,
  ExitWithError,         // status 3, as a viewer that cannot open the file
  StayOpen,              // until ended
  StayOpenIgnoringTerm,  // until killed
};

class StandInViewer {
 public:
  StandInViewer(const std::filesystem::path& folder, ViewerBehaviour behaviour)
      : script_(folder / "stand-in-viewer"), record_(folder / "viewer-starts.txt") {
    std::string body = "#!/bin/sh\n";
    if (behaviour == ViewerBehaviour::StayOpenIgnoringTerm) body += "trap '' TERM\n";
    body += "echo \"$$ $# $1\" >> '" + record_.string() + "'\n";
    body += behaviour == ViewerBehaviour::ExitAtOnce      ? "exit 0\n"
            : behaviour == ViewerBehaviour::ExitWithError ? "exit 3\n"
                                                          : "exec sleep 120\n";
    write_file(script_, body);
    std::filesystem::permissions(script_, std::filesystem::perms::owner_all);
  }

  std::string program() const { return script_.string(); }

  std::vector<ViewerStart> starts() const {
    std::vector<ViewerStart> starts;
    std::istringstream lines(read_file(record_));
    ViewerStart start;
    while (lines >> start.pid >> start.argument_count) {
      std::getline(lines >> std::ws, start.argument);
      starts.push_back(start);
    }
    return starts;
  }

  // Waits (up to 30 s) until the viewer has been started `count` times.
  std::vector<ViewerStart> wait_for_starts(std::size_t count) const {
    for (int attempt = 0; attempt < 3000 && starts().size() < count; ++attempt) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return starts();
  }

 private:
  std::filesystem::path script_;
  std::filesystem::path record_;
};

// True while the process exists (a zombie counts).
inline bool process_exists(pid_t pid) { return ::kill(pid, 0) == 0; }

}  // namespace tabrivo::help::testing
