// The three template workbooks of the import workbook, one per balance style,
// built from resources/workbooks/import_workbook.json at build time and
// embedded in the program.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string_view>

namespace tabrivo::generation {

// The template workbook (.xlsx bytes) for a balance style, or nothing when
// the text is none of the three; the text is compared exactly, byte for byte.
std::optional<std::span<const unsigned char>> template_for_style(std::string_view balance_style);

namespace detail {
struct EmbeddedTemplate {
  std::string_view style;
  std::span<const unsigned char> bytes;
};
inline constexpr std::size_t kTemplateCount = 3;
extern const EmbeddedTemplate kEmbeddedTemplates[kTemplateCount];
}  // namespace detail

}  // namespace tabrivo::generation
