// The keyword search of the row filter: the "#"-separated keywords of the
// parameter panel become one regular expression, searched anywhere in a
// text, case-sensitive.
//
// RE2 runs in time linear in the text and reports bad patterns instead of
// crashing, so a user's keyword text can neither hang nor stop the program.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "common/grid_rows.h"
#include "table/column.h"

namespace re2 {
class RE2;
}

namespace tabrivo::cleaning {

class KeywordFilter {
 public:
  // "小计#合计" searches for 小计 or 合计. Empty pieces (a doubled, leading or
  // trailing "#") are ignored, since as empty alternatives they would match
  // every row. Throws DisplayError naming the keyword text when it is not a
  // valid expression.
  explicit KeywordFilter(std::string_view keywords);
  ~KeywordFilter();
  KeywordFilter(KeywordFilter&&) noexcept;
  KeywordFilter& operator=(KeywordFilter&&) noexcept;

  // False when no piece is left: such a filter matches nothing.
  bool active() const noexcept { return pattern_ != nullptr; }
  bool matches(std::string_view text) const;
  // Whether each text of a text column matches: what the cleaning removes.
  std::vector<bool> matching_rows(const table::Column& texts) const;

 private:
  std::unique_ptr<re2::RE2> pattern_;
};

// The rows of `grid` the keyword filter removes: those whose cell in
// `column`, read as text the way the cleaning reads it, matches
// `keywords`. The mapping pages strike them through before 确定. Throws
// DisplayError for keywords that are no valid expression.
std::vector<bool> keyword_filtered_rows(const common::GridRows& grid, std::size_t column, std::string_view keywords);

}  // namespace tabrivo::cleaning
