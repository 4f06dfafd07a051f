/*
 * Looks a balance style up in the embedded templates and returns a view of the bytes, not a copy.
 */
#include "generation/import_templates.h"

namespace tabrivo::generation {

std::optional<std::span<const unsigned char>> template_for_style(std::string_view balance_style) {
  for (const auto& entry : detail::kEmbeddedTemplates)
    if (entry.style == balance_style) return entry.bytes;
  return std::nullopt;
}

}  // namespace tabrivo::generation
