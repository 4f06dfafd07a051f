#include "intake/text/encoding.h"

#include <iconv.h>

#include <cerrno>
#include <memory>

#include "common/text.h"
#include "intake/read_failure.h"

namespace tabrivo::intake::text {

namespace {

// Exporters that declare GB2312 or GBK often write characters only the
// larger sets have; GB18030 contains both, so it reads what they meant.
std::string iconv_name(const std::string& charset) {
  std::string upper = charset;
  for (char& c : upper) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  if (upper == "GB2312" || upper == "GBK" || upper == "X-GBK" || upper == "CP936" || upper == "EUC-CN" ||
      upper == "GB18030") {
    return "GB18030";
  }
  return upper;
}

}  // namespace

std::string to_utf8(std::string_view bytes, const std::string& charset) {
  const iconv_t handle = iconv_open("UTF-8", iconv_name(charset).c_str());
  if (handle == reinterpret_cast<iconv_t>(-1)) {
    throw SheetReadError("character set '" + charset + "' is not known", FailureCause::Unsupported);
  }
  const std::unique_ptr<void, int (*)(iconv_t)> closer(handle, &iconv_close);
  std::string out;
  // Chinese double-byte text grows by half in UTF-8; the loop grows the
  // buffer for anything that grows more.
  out.resize(bytes.size() + bytes.size() / 2 + 16);
  char* in = const_cast<char*>(bytes.data());
  std::size_t in_left = bytes.size();
  std::size_t written = 0;
  while (in_left > 0) {
    char* out_pos = out.data() + written;
    std::size_t out_left = out.size() - written;
    const std::size_t result = iconv(handle, &in, &in_left, &out_pos, &out_left);
    written = out.size() - out_left;
    if (result != static_cast<std::size_t>(-1)) break;
    if (errno == E2BIG) {
      out.resize(out.size() * 2);
      continue;
    }
    throw SheetReadError("bytes not valid in " + charset + " at offset " +
                             std::to_string(bytes.size() - in_left),
                         FailureCause::InvalidText);
  }
  out.resize(written);
  return out;
}

std::string_view utf8_view_or_gb18030(std::string_view bytes, std::string& storage) {
  // Excel's "Unicode text" is UTF-16 with a byte order mark, which iconv reads.
  if (bytes.starts_with("\xFF\xFE") || bytes.starts_with("\xFE\xFF")) return storage = to_utf8(bytes, "UTF-16");
  if (bytes.starts_with("\xEF\xBB\xBF")) bytes.remove_prefix(3);
  if (common::is_valid_utf8(bytes)) return bytes;
  return storage = to_utf8(bytes, "GB18030");
}

std::string utf8_or_gb18030(std::string_view bytes) {
  std::string storage;
  const std::string_view text = utf8_view_or_gb18030(bytes, storage);
  return text.data() == storage.data() ? std::move(storage) : std::string(text);
}

}  // namespace tabrivo::intake::text
