// Character sets of exported text: files and parts that are not UTF-8 are
// converted with glibc's iconv, which knows every Chinese code page.
#pragma once

#include <string>
#include <string_view>

namespace tabrivo::intake::text {

// `bytes` in the character set `charset` (an iconv name such as "GB18030";
// GB2312 and GBK are read as GB18030, their superset) as UTF-8. Throws SheetReadError naming the charset when iconv does not
// know it or the bytes are not valid in it.
std::string to_utf8(std::string_view bytes, const std::string& charset);

// UTF-8 text as it is; UTF-16 with a byte order mark converted; anything
// else read as GB18030, the superset of GBK and GB2312 that Chinese systems
// write. Strips a UTF-8 byte order mark.
std::string utf8_or_gb18030(std::string_view bytes);

// The same without a copy of text that already is UTF-8: `bytes` themselves
// (after a byte order mark), or the converted text, held in `storage`.
std::string_view utf8_view_or_gb18030(std::string_view bytes, std::string& storage);

}  // namespace tabrivo::intake::text
