// The table steps of the generation run: stacking the cleaned tables of a
// store map, sorting voucher lines, keeping leaf accounts of several
// auxiliary balance tables, and pairing auxiliary detail lines with journal
// lines. Failures throw TableError (a DisplayError) with a readable text.
#pragma once

#include <optional>

#include "store/conversion_store.h"
#include "table/table.h"

namespace tabrivo::generation {

// The tables of a map one below the other, in map order. A table whose
// columns differ from the first one's is left out.
table::Table stack_map(const store::TableMap& tables);

// Stable sort by 会计月, 凭证种类, 凭证编号 (texts) and 编号 as a number, so
// line 2 of a voucher comes before line 10.
table::Table sort_voucher_lines(const table::Table& lines);

struct MergedJournal {
  table::Table lines;                // the ten columns the voucher sheets take
  std::optional<table::Table> keys;  // 比较 and 编号, when asked for
};

// Stacks and sorts the journal tables and reduces them to the ten columns.
MergedJournal merge_journal(const store::TableMap& journals, bool with_keys);

// Of stacked auxiliary balance tables, the rows of leaf accounts: a row is
// dropped when the code of the row before it (codes descending) is longer and
// begins with its code. The result is in code order.
table::Table keep_leaf_accounts(const table::Table& stacked);

struct MatchedDetail {
  table::Table lines;                  // the fourteen columns of the detail sheets
  std::size_t stacked_rows = 0;        // before the match
  bool count_changed = false;          // lines dropped or repeated by the match
};

// Gives every auxiliary detail line the 编号 of each journal line with the
// same 比较, drops lines without one, sorts them as voucher lines and reduces
// them to the fourteen columns.
MatchedDetail match_aux_detail(const store::TableMap& details, const table::Table& journal_keys);

}  // namespace tabrivo::generation
