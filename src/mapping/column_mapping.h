// A mapping applied to a grid the way a mapping page applies a saved
// template: fields by column position, the parameters from the mapping.
// The result is what the page would send with its cleaning command.
#pragma once

#include <simdjson.h>

#include <string>
#include <vector>

#include "common/grid_rows.h"
#include "mapping/derived_cells.h"
#include "mapping/mapping_page.h"
#include "common/json.h"

namespace tabrivo::mapping {

struct AppliedMapping {
  std::vector<std::string> titles;  // one per grid column
  std::vector<std::string> labels;
  Json clearing;  // the parameter record the cleaning receives
  DerivationParameters derivation;
};

// `mapping` is a complete mapping (complete_mapping), with the optional
// direction_preset and direction_overrides. Columns the mapping does not
// reach keep the text of their first-row cell as their field, as on the
// pages, so that the checks report them. Throws DirectionRuleError for
// direction members that do not read.
AppliedMapping apply_mapping(const Json& mapping, const common::GridRows& grid);

// The column objects of the cleaning request: the mapped columns, then the
// derived ones.
Json column_objects(const AppliedMapping& applied, const std::vector<DerivedColumn>& derived);

// The balance page asks before it goes on when a kept row repeats another
// kept row's account code (compared as values: the number 1001 and the text
// "1001" differ). Rows whose code contains a keyword are not looked at when
// the keyword column is 科目编号.
bool has_repeated_codes(const AppliedMapping& applied, const common::GridRows& grid);

// Journal lines whose voucher fields stand only on each voucher's first
// line: the kept rows with an account code but no date (记账时间, or 会计月
// where the date is built from 会计年/会计月) or no 凭证编号. The cleaning
// would drop or misgroup them, so the page asks and `tabrivo convert` stops
// before going on. `columns` are the grid columns of those fields that
// have such blanks, for a fillDown step.
struct BlankVoucherFields {
  std::size_t rows = 0;
  std::vector<std::size_t> columns;
};
BlankVoucherFields blank_voucher_fields(const AppliedMapping& applied, const common::GridRows& grid);

}  // namespace tabrivo::mapping
