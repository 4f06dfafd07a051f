/*
 * Joins the keyword pieces into one alternation, compiles it once and searches every text with it.
 * keyword_filtered_rows builds such a filter, decodes a single column over the whole grid and
 * returns one flag per grid row.
 */
#include "cleaning/keyword_filter.h"

#include <fmt/format.h>
#include <re2/re2.h>

#include <array>

#include "cleaning/cleaning_texts.h"
#include "cleaning/grid_columns.h"
#include "common/display_error.h"

namespace tabrivo::cleaning {

KeywordFilter::KeywordFilter(std::string_view keywords) {
  std::string alternation;
  std::size_t start = 0;
  // The bound includes size() so that a trailing "#" yields one last empty piece; start then
  // becomes size() + 1 and the loop ends. "a##b" gives a, an empty piece and b, hence the pattern
  // a|b.
  while (start <= keywords.size()) {
    auto end = keywords.find('#', start);
    if (end == std::string_view::npos) end = keywords.size();
    const std::string_view piece = keywords.substr(start, end - start);
    if (!piece.empty()) {
      if (!alternation.empty()) alternation += '|';
      // Pieces go in unescaped and keep their meaning as expressions: "1.0" also finds 150.
      alternation.append(piece);
    }
    start = end + 1;
  }
  if (alternation.empty()) return;

  RE2::Options options;
  options.set_log_errors(false);
  options.set_case_sensitive(true);
  auto pattern = std::make_unique<re2::RE2>(alternation, options);
  if (!pattern->ok()) {
    throw common::DisplayError(fmt::format(fmt::runtime(texts::kKeywordsInvalid), keywords),
                               fmt::format("RE2: {}", pattern->error()));
  }
  pattern_ = std::move(pattern);
}

// Defined here because the header only declares RE2, and destroying the unique_ptr needs the
// complete type.
KeywordFilter::~KeywordFilter() = default;
KeywordFilter::KeywordFilter(KeywordFilter&&) noexcept = default;
KeywordFilter& KeywordFilter::operator=(KeywordFilter&&) noexcept = default;

bool KeywordFilter::matches(std::string_view text) const {
  return pattern_ && RE2::PartialMatch(text, *pattern_);
}

std::vector<bool> KeywordFilter::matching_rows(const table::Column& texts) const {
  std::vector<bool> matched(texts.size(), false);
  if (!active()) return matched;
  for (std::size_t row = 0; row < matched.size(); ++row) matched[row] = matches(texts.text_at(row));
  return matched;
}

std::vector<bool> keyword_filtered_rows(const common::GridRows& grid, std::size_t column, std::string_view keywords) {
  const KeywordFilter filter(keywords);
  const std::array<std::size_t, 1> positions{column};
  const std::array<std::string, 1> names{std::string()};
  const auto decoded = decode_grid_columns(grid, positions, names, 0, grid.row_count());
  return filter.matching_rows(decoded.front());
}

}  // namespace tabrivo::cleaning
