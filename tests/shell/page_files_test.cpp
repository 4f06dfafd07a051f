/*
 * Checks the lookup of page files that are compiled into the program in compressed form. PageFiles
 * is built over a table of EmbeddedFile entries, and find returns the decompressed content with
 * its MIME type, or no value. The fixture table is compared with the same files on disk, a damaged
 * table shows how failures are reported, and the product's own table is checked for its start
 * document and paths.
 */
#include "app/pages/page_files.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

std::span<const tabrivo::app::EmbeddedFile> shell_fixture_page_files();

namespace tabrivo::app {
namespace {

// Binary mode keeps line endings and other bytes as they are on disk, which the exact comparison
// needs. A file that cannot be opened reads as an empty string.
std::string read_fixture(const std::string& relative) {
  std::ifstream in(std::string(TABRIVO_SHELL_FIXTURES) + "/pages/" + relative, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(PageFiles, DecompressesEachFileToItsOriginalBytes) {
  const PageFiles pages(shell_fixture_page_files());
  for (const std::string relative : {"index.html", "assets/data.bin"}) {
    SCOPED_TRACE(relative);
    const auto file = pages.find("/" + relative);
    ASSERT_TRUE(file.has_value());
    EXPECT_EQ(file->content, read_fixture(relative));
  }
}

TEST(PageFiles, StartDocumentAndUnknownPaths) {
  const PageFiles pages(shell_fixture_page_files());
  for (const std::string_view path : {"", "/"}) {
    const auto file = pages.find(path);
    ASSERT_TRUE(file.has_value()) << path;
    EXPECT_EQ(file->content, read_fixture("index.html"));
    EXPECT_EQ(file->mime_type, "text/html; charset=utf-8");
  }
  // Paths must match an entry exactly: a folder is not a file, the leading slash is required, and
  // dot segments are not resolved.
  for (const std::string_view path : {"/missing.js", "/assets", "index.html", "/../index.html"}) {
    EXPECT_FALSE(pages.find(path).has_value()) << path;
  }
}

TEST(PageFiles, DamagedStreamIsTreatedAsMissing) {
  // An entry that does not decompress is reported like an unknown path, with no value and no
  // exception, so callers have one case to handle.
  const EmbeddedFile damaged[] = {{"/index.html", "\x1b\x03\x00garbage", 4},
                                  {"/short.js", "", 10}};
  const PageFiles pages(damaged);
  EXPECT_FALSE(pages.find("/index.html").has_value());
  EXPECT_FALSE(pages.find("/short.js").has_value());
}

TEST(PageFiles, ProductPagesStartWithTheTabrivoDocument) {
  const PageFiles pages(product_page_files());
  const auto index = pages.find("/");
  ASSERT_TRUE(index.has_value());
  EXPECT_NE(index->content.find("<title>Tabrivo</title>"), std::string::npos);
  EXPECT_NE(index->content.find("id=\"app\""), std::string::npos);
  // Everything but the start document lies under /assets/ or is the icon.
  for (const EmbeddedFile& file : pages.files()) {
    EXPECT_TRUE(file.path == "/index.html" || file.path == "/favicon.svg" ||
                file.path.starts_with("/assets/"))
        << file.path;
  }
}

TEST(PageFiles, MimeTypes) {
  struct Case {
    std::string_view path;
    std::string_view type;
  };
  // The type follows from the path alone, without looking up a file. An ending that is not known
  // falls back to application/octet-stream.
  constexpr Case kCases[] = {
      {"/index.html", "text/html; charset=utf-8"},
      {"/assets/index-abc.js", "text/javascript; charset=utf-8"},
      {"/assets/index.css", "text/css; charset=utf-8"},
      {"/favicon.svg", "image/svg+xml"},
      {"/assets/font.woff2", "font/woff2"},
      {"/assets/unknown.xyz", "application/octet-stream"},
  };
  for (const Case& c : kCases) EXPECT_EQ(mime_type_for(c.path), c.type) << c.path;
}

}  // namespace
}  // namespace tabrivo::app
