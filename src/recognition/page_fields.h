// Which field of a mapping page and balance style a header meaning is.
// The fields themselves and their labels come from mapping/ (field_list).
#pragma once

#include <optional>
#include <string_view>

#include "mapping/mapping_page.h"
#include "recognition/header_meaning.h"

namespace tabrivo::recognition {

struct FieldGuess {
  std::string_view field;
  double weight;  // 1 for the meaning's own field, less for a stand-in
};

// The field `meaning` takes on `page` in `style`, or nullopt when the page
// has none for it (a 本年累计 column, a currency, an opening amount in the
// two-column style …).
std::optional<FieldGuess> field_for(mapping::MappingPage page, std::string_view style, Meaning meaning);

// The label of a field in the page's list ("其他" when it has none).
std::string_view field_label(mapping::MappingPage page, std::string_view style, std::string_view field);

}  // namespace tabrivo::recognition
