// What the balance and auxiliary pages show before "确定": each account code
// of the kept rows once, with its name and the direction it gets (from the
// sheet's 借贷方向 column when one is mapped, else from the preset and the
// prefix overrides) and where that came from.
#pragma once

#include <simdjson.h>

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "common/json.h"
#include "mapping/account_directions.h"
#include "mapping/column_mapping.h"

namespace tabrivo::mapping {

// A sheet of a hundred thousand accounts is listed no further than this;
// the reply says how many there are.
inline constexpr std::size_t kMaxPreviewedAccounts = 2000;

struct PreviewedAccount {
  std::string code;
  std::string name;
  std::string direction;
  DirectionSource source = DirectionSource::None;
};

struct DirectionPreview {
  std::vector<PreviewedAccount> accounts;  // each code of the kept rows once, in sheet order
  bool from_column = false;                 // the sheet's 借贷方向 column gives them
};

// The kept rows are those the cleaning keeps: inside the top and bottom row
// counts, with a code that is not empty, and not matched by the keyword
// filter, which the caller passes (`keyword_matches` of the column_name
// column's cell text; the cleaning module owns that rule).
DirectionPreview preview_directions(const AppliedMapping& applied, const common::GridRows& grid,
                                    const std::function<bool(std::string_view)>& keyword_matches);

// {"total", "fromColumn", "accounts": [{code, name, direction, source}]}:
// the first `limit` accounts, `total` counting them all; source is
// "column", "preset", "prefix", "name" or "none".
Json direction_preview_json(const DirectionPreview& preview, std::size_t limit = kMaxPreviewedAccounts);

}  // namespace tabrivo::mapping
