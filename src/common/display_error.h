// The one error type of the back end: a failure whose text the pages show to
// the user unchanged. Technical causes travel beside it for the log only.
#pragma once

#include <stdexcept>
#include <string>

namespace tabrivo::common {

// A failure the pages show to the user unchanged; what() is that text.
class DisplayError : public std::runtime_error {
 public:
  explicit DisplayError(const std::string& display_text, std::string detail = {})
      : std::runtime_error(display_text), detail_(std::move(detail)) {}

  // Technical detail (file, record, errno text), for the log only.
  const std::string& detail() const noexcept { return detail_; }

 private:
  std::string detail_;
};

}  // namespace tabrivo::common
