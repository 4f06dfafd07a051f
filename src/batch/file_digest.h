// SHA-256 of a file, for the run record that shows which inputs made which
// outputs.
#pragma once

#include <filesystem>
#include <string>

namespace tabrivo::batch {

// Lower-case hex digest. Throws std::runtime_error when the file cannot be read.
std::string sha256_file(const std::filesystem::path& path);

}  // namespace tabrivo::batch
