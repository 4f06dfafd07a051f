// JSON aliases. Replies, small arguments and saved templates keep their keys in
// insertion order, which the pages and the template file rely on.
#pragma once

#include <nlohmann/json.hpp>

namespace tabrivo {

using Json = nlohmann::ordered_json;

}  // namespace tabrivo
