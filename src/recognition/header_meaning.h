// What a header text says about its column, before any page or balance
// style is considered: one of a fixed set of meanings with a score from 0
// to 1. The synonyms of the common Chinese accounting systems' exports live
// in header_meaning.cpp.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tabrivo::recognition {

enum class Meaning {
  AccountCode,
  AccountName,
  AccountDirection,  // the account's own side (科目方向)
  Direction,         // a 方向 column whose period its neighbours tell
  OpeningDebit,
  OpeningCredit,
  OpeningDirection,
  OpeningAmount,  // one opening amount (signed, or beside a direction)
  Debit,          // the period's turnover
  Credit,
  ClosingDebit,
  ClosingCredit,
  ClosingDirection,
  ClosingAmount,
  YearToDate,  // 本年累计 and the like: never the period's turnover
  Date,
  Year,
  Month,
  Day,
  VoucherType,
  VoucherNumber,
  LineNumber,
  Summary,
  ItemCode,
  ItemName,
  Known,  // a header of exports that no field takes (币种, 级次, 制单人 …)
};

struct MeaningGuess {
  Meaning meaning;
  double score;
};

// The header text as compared: without white space, brackets, colons and
// the unit notes (元) that exports append.
std::string normalized_header(std::string_view text);

// The meanings of a column headed `child` under the group label `parent`
// (empty for a one-row header), best first; empty when the text says
// nothing known.
std::vector<MeaningGuess> header_meanings(std::string_view parent, std::string_view child);

// A group label of a two-row header (期初余额, 本期发生额, 本年累计 …).
bool is_group_label(std::string_view text);
// A label of the second header row (借方, 贷方, 方向, 金额 …).
bool is_side_label(std::string_view text);

// The short Chinese name of a meaning for messages.
std::string_view meaning_name(Meaning meaning);

}  // namespace tabrivo::recognition
