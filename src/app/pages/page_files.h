// The page files the window and the browser mode serve: a table of embedded
// files, decompressed on each request (the pages are requested once per
// load, so nothing is cached).
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "app/pages/embedded_file.h"

namespace tabrivo::app {

struct PageFile {
  std::string content;
  std::string_view mime_type;
};

class PageFiles {
 public:
  explicit PageFiles(std::span<const EmbeddedFile> files) : files_(files) {}

  // `path` is the request path below the page root; "" and "/" mean the
  // start document. Returns nothing for an unknown path. A stored file that
  // does not decompress is logged and treated as unknown.
  std::optional<PageFile> find(std::string_view path) const;

  std::span<const EmbeddedFile> files() const noexcept { return files_; }

 private:
  std::span<const EmbeddedFile> files_;
};

// The content type the web view and browsers need for a page file.
std::string_view mime_type_for(std::string_view path);

// The product's own pages (generated from web/ at build time).
std::span<const EmbeddedFile> product_page_files();

// The manual's pages, images and style sheet (resources/help/manual), which
// the browser mode shows where no help viewer can open: no display.
std::span<const EmbeddedFile> manual_page_files();

}  // namespace tabrivo::app
