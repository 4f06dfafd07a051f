/*
 * Looks a request path up in the embedded table by exact match, decompresses the hit into a new
 * string and takes its content type from the path's extension.
 */
#include "app/pages/page_files.h"

#include <brotli/decode.h>
#include <fmt/format.h>

#include <array>
#include <utility>

#include "common/log.h"

namespace tabrivo::app {
namespace {

constexpr std::string_view kStartDocument = "/index.html";

bool ends_with(std::string_view text, std::string_view suffix) {
  return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

}  // namespace

std::string_view mime_type_for(std::string_view path) {
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 12> kTypes{{
      {".html", "text/html; charset=utf-8"},
      {".htm", "text/html; charset=utf-8"},
      {".js", "text/javascript; charset=utf-8"},
      {".mjs", "text/javascript; charset=utf-8"},
      {".css", "text/css; charset=utf-8"},
      {".json", "application/json"},
      {".svg", "image/svg+xml"},
      {".png", "image/png"},
      {".ico", "image/x-icon"},
      {".woff2", "font/woff2"},
      {".woff", "font/woff"},
      {".ttf", "font/ttf"},
  }};
  // The dot is part of each suffix, so "/a.mjs" does not match ".js" and goes on to ".mjs".
  // Matching is case-sensitive: "/A.PNG" falls through to the generic type.
  for (const auto& [extension, type] : kTypes) {
    if (ends_with(path, extension)) return type;
  }
  return "application/octet-stream";
}

std::optional<PageFile> PageFiles::find(std::string_view path) const {
  // Rewriting path itself lets the type lookup below see ".html" too; an empty path would
  // otherwise give application/octet-stream.
  if (path.empty() || path == "/") path = kStartDocument;
  for (const EmbeddedFile& file : files_) {
    if (file.path != path) continue;
    std::string content(file.size, '\0');
    // Goes in as the buffer's capacity and comes back as the bytes written, so a stream shorter
    // than the recorded size is rejected as well.
    std::size_t size = file.size;
    const auto result = BrotliDecoderDecompress(
        file.compressed.size(), reinterpret_cast<const uint8_t*>(file.compressed.data()), &size,
        reinterpret_cast<uint8_t*>(content.data()));
    if (result != BROTLI_DECODER_RESULT_SUCCESS || size != file.size) {
      common::log_error(fmt::format("embedded page file {} does not decompress", path));
      return std::nullopt;
    }
    return PageFile{std::move(content), mime_type_for(path)};
  }
  return std::nullopt;
}

}  // namespace tabrivo::app
