// What `tabrivo convert` shows on its terminal: notes as lines, and progress
// as one line that is rewritten in place when the output is a terminal (and
// printed as plain lines when it goes to a file or a pipe).
#pragma once

#include <mutex>
#include <ostream>
#include <string_view>

namespace tabrivo::app::convert {

class ProgressDisplay {
 public:
  ProgressDisplay(std::ostream& out, bool in_place) : out_(out), in_place_(in_place) {}

  // A line that stays.
  void note(std::string_view text);
  // A line that the next progress line or note replaces on a terminal.
  void progress(std::string_view text);
  // Ends a progress line that is still open, so what follows starts a line.
  void end_line();

 private:

  std::mutex mutex_;
  std::ostream& out_;
  bool in_place_;
  bool progress_shown_ = false;
};

}  // namespace tabrivo::app::convert
