// One page file stored in the program: its path under the page root and its
// Brotli-compressed bytes. Tables of these are generated at build time by
// tools/embed_files.cpp (see cmake/embed_files.cmake).
#pragma once

#include <cstddef>
#include <span>
#include <string_view>

namespace tabrivo::app {

struct EmbeddedFile {
  std::string_view path;        // "/index.html", "/assets/index.js", ...
  std::string_view compressed;  // Brotli stream
  std::size_t size;             // decompressed size
};

}  // namespace tabrivo::app
