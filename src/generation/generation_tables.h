// The table steps of the generation run: stacking the cleaned tables of a
// store map, sorting voucher lines, keeping leaf accounts of several
// auxiliary balance tables, and pairing auxiliary detail lines with journal
// lines. Failures throw TableError (a DisplayError) with a readable text.
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "generation/sheet_rows.h"
#include "store/conversion_store.h"
#include "table/table.h"

namespace tabrivo::generation {

// The tables of a map one below the other, in map order. A table whose
// columns differ from the first one's is left out.
table::Table stack_map(const store::TableMap& tables);

// The journal tables as one, in voucher-line order, without a copy of them:
// a single table is read where the store keeps it, several are stacked once,
// and the order is a list of row numbers.
class MergedJournal {
 public:
  // The ten columns the voucher sheets take, in order.
  SheetRows lines() const;
  // 比较 and 编号 of every line, in order (for match_aux_detail).
  const table::Column& comparisons() const;
  const table::Column& line_numbers() const;
  std::span<const table::RowIndex> order() const { return order_; }
  std::size_t row_count() const { return order_.size(); }

 private:
  friend MergedJournal merge_journal(const store::TableMap& journals);

  std::unique_ptr<const table::Table> stacked_;  // when several tables were stacked
  const table::Table* source_ = nullptr;         // the store's table or stacked_
  std::vector<table::RowIndex> order_;
};

// Stacks the journal tables and orders them as voucher lines: stably by
// 会计月, 凭证种类, 凭证编号 (texts) and 编号 as a number, so line 2 of a
// voucher comes before line 10. The tables must stay in place, unchanged,
// while the result is used.
MergedJournal merge_journal(const store::TableMap& journals);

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
MatchedDetail match_aux_detail(const store::TableMap& details, const MergedJournal& journal);

}  // namespace tabrivo::generation
