/*
 * Each call writes and flushes under one mutex, and progress_shown_ remembers whether an in-place
 * line is still open, so that note can erase it and end_line can finish it with a newline.
 */
#include "app/convert/progress_display.h"

namespace tabrivo::app::convert {

void ProgressDisplay::end_line() {
  const std::lock_guard lock(mutex_);
  if (progress_shown_) out_ << '\n';
  progress_shown_ = false;
  out_.flush();
}

void ProgressDisplay::note(std::string_view text) {
  const std::lock_guard lock(mutex_);
  if (in_place_ && progress_shown_) {
    out_ << "\r\x1b[K";  // back to the line start and clear it
    progress_shown_ = false;
  }
  out_ << text << '\n';
  out_.flush();
}

void ProgressDisplay::progress(std::string_view text) {
  const std::lock_guard lock(mutex_);
  // Plain lines end themselves, so progress_shown_ stays false and end_line adds no blank line.
  if (!in_place_) {
    out_ << text << '\n';
  } else {
    out_ << "\r\x1b[K" << text;
    progress_shown_ = true;
  }
  out_.flush();
}

}  // namespace tabrivo::app::convert
