// Writes a zip archive of deflated parts to a file or a byte string.
#pragma once

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "generation/ooxml/parallel_deflate.h"

namespace tabrivo::generation::ooxml::detail {

struct NamedPart {
  std::string name;
  DeflatedPart data;
};

// Appends the archive to `out`.
void write_zip(const std::vector<NamedPart>& parts, std::string& out);
// Writes the archive to an open file. Throws std::runtime_error on a write error.
void write_zip(const std::vector<NamedPart>& parts, std::FILE* file);

}  // namespace tabrivo::generation::ooxml::detail
