#include "common/temporary_beside.h"

#include <stdexcept>
#include <system_error>

#include "common/path_text.h"

// Creating the file is platform-specific (temporary_beside_<platform>.cpp);
// closing, renaming and cleaning up are the same everywhere.
namespace tabrivo::common {

TemporaryBeside::~TemporaryBeside() {
  if (file_ != nullptr) std::fclose(file_);
  if (!committed_) {
    std::error_code ignored;
    std::filesystem::remove(path_, ignored);
  }
}

void TemporaryBeside::commit() {
  const bool flushed = std::fflush(file_) == 0;
  const bool closed = std::fclose(file_) == 0;
  file_ = nullptr;
  if (!flushed || !closed) throw std::runtime_error("cannot finish writing " + utf8_of(path_));
  std::error_code error;
  std::filesystem::rename(path_, target_, error);
  if (error) throw std::runtime_error("cannot rename " + utf8_of(path_) + ": " + error.message());
  committed_ = true;
}

}  // namespace tabrivo::common
