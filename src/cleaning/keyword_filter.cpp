#include "cleaning/keyword_filter.h"

#include <fmt/format.h>
#include <re2/re2.h>

#include "cleaning/cleaning_texts.h"
#include "common/display_error.h"

namespace tabrivo::cleaning {

KeywordFilter::KeywordFilter(std::string_view keywords) {
  std::string alternation;
  std::size_t start = 0;
  while (start <= keywords.size()) {
    auto end = keywords.find('#', start);
    if (end == std::string_view::npos) end = keywords.size();
    const std::string_view piece = keywords.substr(start, end - start);
    if (!piece.empty()) {
      if (!alternation.empty()) alternation += '|';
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

KeywordFilter::~KeywordFilter() = default;
KeywordFilter::KeywordFilter(KeywordFilter&&) noexcept = default;
KeywordFilter& KeywordFilter::operator=(KeywordFilter&&) noexcept = default;

bool KeywordFilter::matches(std::string_view text) const {
  return pattern_ && RE2::PartialMatch(text, *pattern_);
}

}  // namespace tabrivo::cleaning
