/*
 * Makes the bytes of a name showable in up to three steps: a UTF-8 check, a whole-name GB18030
 * decode through iconv, and a copy by code point that runs only when both fail.
 */
#include "common/file_name_text.h"

#include <iconv.h>

#include <optional>

#include "common/text.h"

namespace tabrivo::common {
namespace {

std::optional<std::string> from_gb18030(std::string_view bytes) {
  const iconv_t handle = iconv_open("UTF-8", "GB18030");
  if (handle == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
  // GB18030 takes at least one byte per character, UTF-8 at most four.
  std::string out(bytes.size() * 4 + 4, '\0');
  char* in = const_cast<char*>(bytes.data());
  std::size_t in_left = bytes.size();
  char* at = out.data();
  std::size_t out_left = out.size();
  const std::size_t result = iconv(handle, &in, &in_left, &at, &out_left);
  iconv_close(handle);
  // iconv stops with -1 at an invalid or cut-off sequence; the part already converted is dropped,
  // so display_name never shows half a name.
  if (result == static_cast<std::size_t>(-1) || in_left != 0) return std::nullopt;
  out.resize(out.size() - out_left);
  return out;
}

}  // namespace

std::string display_name(std::string_view bytes) {
  if (is_valid_utf8(bytes)) return std::string(bytes);
  if (auto decoded = from_gb18030(bytes); decoded && is_valid_utf8(*decoded)) return *decoded;
  std::string shown;
  for (std::size_t pos = 0; pos < bytes.size();) append_utf8(shown, next_code_point(bytes, pos));
  return shown;
}

}  // namespace tabrivo::common
