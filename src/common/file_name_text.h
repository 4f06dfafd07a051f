// File names as texts to show. A name on disk is bytes; names unpacked from
// archives made on Chinese Windows are often GBK bytes that are no UTF-8, and
// such a name must still be shown, never break a message or a JSON reply.
#pragma once

#include <string>
#include <string_view>

namespace tabrivo::common {

// The name's bytes unchanged when they are UTF-8, else decoded as GB18030
// where that decodes, else with each byte that is no UTF-8 shown as U+FFFD.
// Always valid UTF-8.
std::string display_name(std::string_view bytes);

}  // namespace tabrivo::common
