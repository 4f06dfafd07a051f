/*
 * Works out which transformations a sheet needs before its columns fit the mapping page, and
 * describes each as a JSON step with a confidence and a reason. A Proposer runs the detectors in a
 * fixed order over the same rows, header and column choices. A detector that takes over a column
 * resets that column's field to 不适用, so the detectors after it no longer find it under its old
 * field. The order in run() is therefore part of the logic. The caller gets the steps back and
 * finds its column list changed to match them.
 */
#include "recognition/step_proposals.h"

#include <fmt/format.h>
#include <re2/re2.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <set>
#include <utility>

#include "common/text.h"
#include "recognition/cell_content.h"
#include "recognition/header_meaning.h"
#include "recognition/recognition_texts.h"
#include "recognition/row_proposals.h"
#include "steps/cell_splits.h"

namespace tabrivo::recognition {
namespace {

using mapping::MappingPage;

// A step is proposed when at least this share of the column's filled data
// cells reads as its pattern: a stray note or blank must not hide a layout,
// and a column where many cells read otherwise is not that layout.
constexpr double kMostCells = 0.8;
constexpr double kStepConfidence = 0.9;
// Goes together with unsure = true on a proposal.
constexpr double kUnsureConfidence = 0.5;

std::string trimmed_text(const steps::Cell& cell) {
  return std::string(common::trim_white_space(steps::cell_text(cell)));
}

// Rows can be shorter than the sheet is wide, so a missing cell is nullptr and not an error.
const steps::Cell* cell_at(const steps::Row& row, std::size_t column) {
  return column < row.size() ? &row[column] : nullptr;
}

// A cell beyond the row's end counts as blank. When this returns false the cell exists and may be
// indexed directly.
bool blank_at(const steps::Row& row, std::size_t column) {
  const auto* cell = cell_at(row, column);
  return !cell || steps::is_blank(*cell);
}

std::optional<std::size_t> column_of(const std::vector<ColumnChoice>& columns, std::string_view field) {
  for (std::size_t column = 0; column < columns.size(); ++column) {
    if (columns[column].field == field) return column;
  }
  return std::nullopt;
}

// A column whose header names an amount (金额, 发生额, 本币金额 …).
bool headed_as_amount(const HeaderBlock& header, std::size_t column) {
  if (column >= header.columns.size()) return false;
  const auto text = normalized_header(header.columns[column].child);
  // 本币 has to be the whole header, as longer headers containing it need not name an amount.
  return text.find("金额") != std::string::npos || text.find("发生额") != std::string::npos || text == "本币";
}

// The name shown to the user in reasons: parent/child for a two-level header, whichever part
// exists otherwise, and for a column with no header its one-based position, so column 2 becomes
// 第3列.
std::string header_name(const HeaderBlock& header, std::size_t column) {
  if (column < header.columns.size()) {
    const auto& h = header.columns[column];
    if (!h.child.empty()) return h.parent.empty() ? h.child : h.parent + "/" + h.child;
    if (!h.parent.empty()) return h.parent;
  }
  return fmt::format("第{}列", column + 1);
}

// The share of the filled cells of `column` in [first, end) that `reads`
// accepts, and the first such cell's text.
struct Share {
  std::size_t filled = 0;
  std::size_t matching = 0;
  std::string example;
  // 8 matching cells of 10 filled are enough, 7 are not. The test for matching > 0 rejects an
  // empty column, where 0 >= 0 would hold.
  bool most() const {
    return matching > 0 && static_cast<double>(matching) >= kMostCells * static_cast<double>(filled);
  }
};

template <typename Reads>
Share share_of(const std::vector<steps::Row>& rows, std::size_t first, std::size_t end, std::size_t column,
               Reads reads) {
  Share share;
  for (std::size_t row = first; row < end && row < rows.size(); ++row) {
    const auto* cell = cell_at(rows[row], column);
    // Blank cells stay out of the share, so a sparsely filled column is judged by its filled cells
    // alone.
    if (!cell || steps::is_blank(*cell)) continue;
    ++share.filled;
    if (reads(*cell)) {
      if (share.matching++ == 0) share.example = steps::cell_text(*cell);
    }
  }
  return share;
}

// Hands a column over to a step: its field now comes from the step's output, so the column itself
// must not be mapped as well. From here on column_of no longer finds it under the old field.
void set_by_step(ColumnChoice& column) {
  column.field = std::string(mapping::kNotApplicable);
  column.label = std::string(mapping::kOtherLabel);
  column.unsure = false;
  column.why = std::string(texts::kWhyStepColumn);
}

// A period with its year: 2020.5, 2020-05, 2026年2期, 2022年第3期, 202105
// (not a date).
bool is_period_cell(const steps::Cell& cell) {
  if (const auto* number = std::get_if<double>(&cell)) {
    // A whole number such as 202105 is refused here; the same digits stored as text can still
    // match below.
    if (*number == std::trunc(*number)) return false;
    const auto text = steps::cell_text(cell);
    // The point must follow exactly four characters, as in 2020.5; an amount like 18.5 fails at
    // once.
    return text.find('.') == 4 && steps::read_period(cell, "2000-10-01", std::nullopt).value.has_value();
  }
  const auto text = trimmed_text(cell);
  // The pattern is anchored at both ends, so 2020-05 matches while 2020-05-31 and 20210531 do not.
  // The compiled pattern is static because this runs for every cell of a candidate column.
  static const RE2 kWithYear(R"(^\d{4}\s*(?:[.\-/年]\s*(?:第\s*)?\d{1,2}\s*[期月]?|\d{2})$)");
  return RE2::FullMatch(text, kWithYear) && steps::read_period(cell, "", std::nullopt).value.has_value();
}

// Only numeric cells are tested: as numbers 2020.1 and 2020.10 are the same value, while text
// keeps the final zero.
bool is_ambiguous_period(const steps::Cell& cell) {
  const auto* number = std::get_if<double>(&cell);
  return number && steps::read_period(cell, "", std::nullopt).problem == steps::PeriodProblem::Ambiguous;
}

bool is_period_header(const HeaderBlock& header, std::size_t column) {
  if (column >= header.columns.size()) return false;
  const auto text = normalized_header(header.columns[column].child);
  // 期 alone must be the whole header, since as a part it would also accept 日期.
  return text.find("期间") != std::string::npos || text.find("月份") != std::string::npos ||
         text == "期" || text == "会计月";
}

// 记-12, 转-0063, 04-0003, 银收3: a word or a numeric category, then a number.
bool is_voucher_word_number(const steps::Cell& cell) {
  if (!std::holds_alternative<std::string>(cell)) return false;
  const auto parts = steps::split_voucher(steps::cell_text(cell));
  // all_of holds for an empty string, hence the separate test that there is a number part.
  return !parts.first.empty() && !parts.second.empty() &&
         std::all_of(parts.second.begin(), parts.second.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// "1002.01 工商银行", "101001行政办公室": a code and a name in one cell.
bool is_code_and_name(const steps::Cell& cell) {
  if (!std::holds_alternative<std::string>(cell)) return false;
  const auto parts = steps::split_code_name(steps::cell_text(cell));
  // A one-character code is not accepted, so text that merely starts with a single digit is not
  // taken for a code and a name.
  return parts.first.size() >= 2 && !parts.second.empty();
}

bool is_ledger(MappingPage page) { return page == MappingPage::Journal || page == MappingPage::AuxDetail; }

std::string_view item_code_field(MappingPage page) {
  return page == MappingPage::AuxDetail ? "核算项目ID" : "核算项目编号";
}

// Keeps references to the caller's rows, header and columns, so it must not outlive them, and
// edits the columns in place. end_ is clamped to the number of rows, which lets the loops up to
// end_ index rows_ without a further check.
class Proposer {
 public:
  Proposer(MappingPage page, const std::vector<steps::Row>& rows, std::size_t first, std::size_t end,
           const HeaderBlock& header, std::vector<ColumnChoice>& columns)
      : page_(page), rows_(rows), first_(first), end_(std::min(end, rows.size())), header_(header),
        columns_(columns) {}

  // Call once, as it moves the collected steps out. The direction split is detected first because
  // fill_down must leave its columns alone, but its step is added after the others. fill_down
  // precedes split_voucher, which takes away the 凭证编号 field that fill_down looks for.
  std::vector<ProposedStep> run() {
    const auto direction = split_by_direction();
    if (is_ledger(page_)) fill_down(direction);
    split_voucher();
    split_code_names();
    if (is_ledger(page_)) period();
    if (direction) {
      for (const auto column : direction->columns) set_by_step(columns_[column]);
      steps_.push_back(std::move(direction->proposal));
    }
    // Runs after the columns above were set to 不适用, which total_keywords skips, so no rows are
    // dropped by a column that a step has taken over.
    drop_totals();
    return std::move(steps_);
  }

 private:
  struct DirectionSplit {
    ProposedStep proposal;
    std::vector<std::size_t> columns;
  };

  // One unsigned amount column beside a 借/贷 column, on a ledger whose
  // columns give no debit and credit amounts.
  std::optional<DirectionSplit> split_by_direction() {
    // One mapped amount side is enough to give up: the step writes both 借方发生额 and 贷方发生额 and would
    // collide with it.
    if (!is_ledger(page_) || column_of(columns_, "借方发生额") || column_of(columns_, "贷方发生额")) {
      return std::nullopt;
    }
    std::optional<std::size_t> direction;
    for (std::size_t column = 0; column < columns_.size() && !direction; ++column) {
      // A column that already has a field keeps it; only unassigned ones are candidates, and the
      // leftmost that qualifies is taken.
      if (columns_[column].field != mapping::kNotApplicable) continue;
      const auto content = column_content(rows_, first_, end_, column);
      if (content.filled > 0 && content.directions >= kMostCells) direction = column;
    }
    if (!direction) return std::nullopt;
    // The amount: a column headed as one, else the nearest column of
    // numbers. Round amounts (18000) read like account codes, so codes
    // rule a column out only where its header does not say 金额.
    std::optional<std::size_t> amount;
    // Starts with a distance larger than any two columns can have, so the first candidate is
    // accepted whatever its header.
    std::pair<bool, std::size_t> best{false, columns_.size()};
    for (std::size_t column = 0; column < columns_.size(); ++column) {
      if (column == *direction || columns_[column].field != mapping::kNotApplicable) continue;
      const auto content = column_content(rows_, first_, end_, column);
      const bool headed = headed_as_amount(header_, column);
      if (content.filled == 0 || content.amounts < kMostCells || (content.codes > 0.5 && !headed)) continue;
      const std::size_t distance = column > *direction ? column - *direction : *direction - column;
      // The header outranks distance: with the direction in column 5, a headed amount in column 9
      // beats an unheaded one in column 4. Among equals the nearer wins, and at equal distance the
      // left one, since the comparison is strict.
      if (headed > best.first || (headed == best.first && distance < best.second)) {
        best = {headed, distance};
        amount = column;
      }
    }
    if (!amount) return std::nullopt;
    // The bare words are always listed; longer forms found in the sheet, such as 借方, are added
    // exactly as written, once each.
    std::set<std::string> debit{"借"};
    std::set<std::string> credit{"贷"};
    std::string odd;
    for (std::size_t row = first_; row < end_; ++row) {
      if (blank_at(rows_[row], *direction)) continue;
      // Direct indexing is valid because blank_at has just ruled out a missing cell.
      const auto word = trimmed_text(rows_[row][*direction]);
      if (word.starts_with("借")) {
        debit.insert(word);
      } else if (word.starts_with("贷")) {
        credit.insert(word);
      } else if (odd.empty()) {
        // Only the first word that is neither side is kept, for the reason text. A single one,
        // such as 平, lowers the confidence from 0.9 to 0.5.
        odd = word;
      }
    }
    DirectionSplit split;
    split.columns = {*amount, *direction};
    Json step{{"op", "splitByDirection"},
              {"amount", *amount},
              {"direction", *direction},
              {"debit", std::vector<std::string>(debit.begin(), debit.end())},
              {"credit", std::vector<std::string>(credit.begin(), credit.end())},
              {"into", {"借方发生额", "贷方发生额"}}};
    split.proposal.step = std::move(step);
    split.proposal.confidence = odd.empty() ? kStepConfidence : kUnsureConfidence;
    split.proposal.unsure = !odd.empty();
    split.proposal.why = fmt::format(fmt::runtime(texts::kWhySplitByDirection), header_name(header_, *amount),
                                     header_name(header_, *direction));
    if (!odd.empty()) split.proposal.why += fmt::format(fmt::runtime(texts::kWhyOddDirection), odd);
    return split;
  }

  // Voucher fields written on each voucher's first line only: the columns
  // filled on every first line and empty on every continuation line.
  void fill_down(const std::optional<DirectionSplit>& direction) {
    // The voucher number marks where vouchers begin; the voucher type serves only when no column
    // holds the number.
    auto voucher = column_of(columns_, "凭证编号");
    if (!voucher) voucher = column_of(columns_, "凭证种类");
    if (!voucher) return;
    // The lines of entries: those with an account (totals and notes have none).
    std::optional<std::size_t> account = column_of(columns_, "科目编号");
    if (!account) account = column_of(columns_, "科目名称");
    std::vector<std::size_t> entries;
    for (std::size_t row = first_; row < end_; ++row) {
      // Without any account column, each row that has cells counts as an entry.
      if (account ? !blank_at(rows_[row], *account) : rows_[row].size() > 0) entries.push_back(row);
    }
    std::vector<bool> starts;
    // Tells two layouts apart. With gaps, a filled voucher cell starts a voucher: 记-1, blank,
    // blank, 记-2 gives two starts and two continuation lines. Without gaps the number is repeated,
    // and a change of text starts the next one: 1, 1, 2 gives starts at the first and third line.
    const bool gaps = std::any_of(entries.begin(), entries.end(), [&](std::size_t row) {
      return blank_at(rows_[row], *voucher);
    });
    std::string previous;
    for (std::size_t k = 0; k < entries.size(); ++k) {
      const auto& row = rows_[entries[k]];
      if (gaps) {
        starts.push_back(!blank_at(row, *voucher));
      } else {
        const auto text = trimmed_text(row[*voucher]);
        starts.push_back(k == 0 || text != previous);
        previous = text;
      }
    }
    const auto continuations = static_cast<std::size_t>(std::count(starts.begin(), starts.end(), false));
    // Without continuation lines there is nothing to fill, and without starts nothing to fill
    // from. An empty entry list also leaves here, before starts.front() would read from an empty
    // vector.
    if (continuations == 0 || continuations == starts.size()) return;
    if (gaps && !starts.front()) return;  // lines before any voucher: not this layout

    // Fields that belong to a single line. Copying them down would give a line the account, amount
    // or text of the line above it.
    static const std::set<std::string_view> kLineFields = {
        "科目编号", "科目名称", "业务说明", "借方发生额", "贷方发生额", "核算项目ID", "核算项目名称",
        "核算项目编号", "编号", "借贷方向"};
    std::vector<std::size_t> filled_down;
    for (std::size_t column = 0; column < columns_.size(); ++column) {
      if (kLineFields.contains(columns_[column].field)) continue;
      if (direction && std::find(direction->columns.begin(), direction->columns.end(), column) !=
                           direction->columns.end()) {
        continue;
      }
      // Catches columns that got no field but whose header shows that their values belong to one
      // line.
      if (is_amount_header(column) || is_line_item_header(column)) continue;
      bool first_lines_only = true;
      for (std::size_t k = 0; k < entries.size() && first_lines_only; ++k) {
        // A start line must be filled and a continuation line blank. Unlike the 80 percent rule
        // elsewhere, one exception rules the column out, because filling down would then invent or
        // blur values. In the repeated-number layout the voucher column drops out here by itself.
        first_lines_only = blank_at(rows_[entries[k]], column) != starts[k];
      }
      if (first_lines_only) filled_down.push_back(column);
    }
    if (filled_down.empty()) return;
    std::string names;
    for (const auto column : filled_down) {
      if (!names.empty()) names += texts::kColumnJoin;
      names += fmt::format("“{}”", header_name(header_, column));
    }
    steps_.push_back({Json{{"op", "fillDown"}, {"columns", filled_down}}, kStepConfidence, false,
                      fmt::format(fmt::runtime(texts::kWhyFillDown), names, continuations), 0});
  }

  bool is_amount_header(std::size_t column) const {
    if (column >= header_.columns.size()) return false;
    // Parent and child are joined so that 借方 above a neutral child header still counts.
    const auto text = normalized_header(header_.columns[column].parent + header_.columns[column].child);
    for (const std::string_view word : {"金额", "借方", "贷方", "余额", "数量", "单价", "汇率", "发生"}) {
      if (text.find(word) != std::string::npos) return true;
    }
    return false;
  }

  // A column of what each line is about (its customer, department, project,
  // currency or note): filled on one line of a voucher only because that
  // line alone has it, never a voucher field to fill down.
  bool is_line_item_header(std::size_t column) const {
    if (column >= header_.columns.size()) return false;
    const auto text = normalized_header(header_.columns[column].parent + header_.columns[column].child);
    for (const std::string_view word :
         {"辅助", "核算", "客户", "供应商", "部门", "项目", "往来", "职员", "个人", "币", "备注", "现金流量", "结算"}) {
      if (text.find(word) != std::string::npos) return true;
    }
    return false;
  }

  void split_voucher() {
    // With a 凭证种类 column present, the type is already available and the step would write that
    // field a second time.
    if (!is_ledger(page_) || column_of(columns_, "凭证种类")) return;
    const auto voucher = column_of(columns_, "凭证编号");
    if (!voucher) return;
    const auto share = share_of(rows_, first_, end_, *voucher, is_voucher_word_number);
    if (!share.most()) return;
    // The step writes 凭证编号 again, now without the word, so the source column gives up that field
    // below.
    steps_.push_back({Json{{"op", "splitVoucher"}, {"column", *voucher}, {"into", {"凭证种类", "凭证编号"}}},
                      kStepConfidence, false,
                      fmt::format(fmt::runtime(texts::kWhySplitVoucher), header_name(header_, *voucher),
                                  share.example),
                      0});
    set_by_step(columns_[*voucher]);
  }

  void split_code_names() {
    split_code_name("科目编号", "科目名称");
    // Only the auxiliary pages have item fields, and the name of their code field depends on the
    // page.
    if (page_ == MappingPage::AuxBalance || page_ == MappingPage::AuxDetail) {
      split_code_name(item_code_field(page_), "核算项目名称");
    }
  }

  // The column of the code or of the name of a pair, when the other has no
  // column and its cells hold both.
  void split_code_name(std::string_view code_field, std::string_view name_field) {
    const auto code = column_of(columns_, code_field);
    const auto name = column_of(columns_, name_field);
    // Equal means that both fields have a column or neither has; a split helps only when exactly
    // one is mapped.
    if (code.has_value() == name.has_value()) return;
    const std::size_t column = code ? *code : *name;
    const auto share = share_of(rows_, first_, end_, column, is_code_and_name);
    if (!share.most()) return;
    steps_.push_back({Json{{"op", "splitCodeName"},
                           {"column", column},
                           {"into", {std::string(code_field), std::string(name_field)}}},
                      kStepConfidence, false,
                      fmt::format(fmt::runtime(texts::kWhySplitCodeName), header_name(header_, column),
                                  share.example, code_field, name_field),
                      0});
    set_by_step(columns_[column]);
  }

  // A period column holding the year with the month is no 会计月.
  void period() {
    for (std::size_t column = 0; column < columns_.size(); ++column) {
      const auto& field = columns_[column].field;
      const bool candidate = field == "会计月" || field == "会计年" || field == "记账时间" ||
                             (field == mapping::kNotApplicable && is_period_header(header_, column));
      // A mapped date or year column is tested as well, since recognition may have given such a
      // field to a column that really holds periods like 2020-05.
      if (!candidate) continue;
      const auto share = share_of(rows_, first_, end_, column, is_period_cell);
      if (!share.most()) continue;
      // Must be worked out before set_by_step below, as field refers into columns_ and changes
      // with it. The candidate itself does not count as the date column.
      const bool has_date = column_of(columns_, "记账时间").has_value() && field != "记账时间";
      const auto ambiguous = share_of(rows_, first_, end_, column, is_ambiguous_period);
      // With a separate date column, ambiguous cells do not make the proposal unsure.
      const bool unsure = ambiguous.matching > 0 && !has_date;
      for (auto& other : columns_) {
        // The step supplies both year and month, so columns mapped to either are released to avoid
        // two sources for one field.
        if (other.field == "会计年" || other.field == "会计月") set_by_step(other);
      }
      set_by_step(columns_[column]);
      steps_.push_back({Json{{"op", "period"}, {"column", column}, {"into", {"会计年", "会计月"}}},
                        unsure ? kUnsureConfidence : kStepConfidence, unsure,
                        unsure ? fmt::format(fmt::runtime(texts::kWhyAmbiguousPeriod), header_name(header_, column),
                                             ambiguous.example)
                               : fmt::format(fmt::runtime(texts::kWhyPeriod), header_name(header_, column),
                                             share.example),
                        0});
      // One period step is enough: the leftmost column that qualifies ends the search.
      return;
    }
  }

  // Total, carry-forward and opening rows among the data lines.
  void drop_totals() {
    const auto totals = total_keywords(rows_, first_, end_, columns_);
    if (!totals) return;
    // total_keywords names the column by its field, while the step needs the index.
    const auto column = column_of(columns_, totals->column);
    if (!column) return;
    std::string pattern;
    std::string labels;
    for (std::size_t at = 0; at <= totals->keywords.size();) {
      // For 小计#合计 the first pass takes bytes 0 to 5 and moves on to 7; the second finds no further
      // #, so min turns npos into the length 13. The next start, 14, ends the loop, and the
      // pattern is 小计|合计.
      const auto next = std::min(totals->keywords.find('#', at), totals->keywords.size());
      const auto label = totals->keywords.substr(at, next - at);
      if (!pattern.empty()) {
        pattern += '|';
        labels += texts::kColumnJoin;
      }
      // Quoting leaves the added | as the only operator, so each label is matched literally.
      pattern += RE2::QuoteMeta(label);
      labels += label;
      at = next + 1;
    }
    const RE2 compiled(pattern);
    std::size_t dropped = 0;
    for (std::size_t row = first_; row < end_; ++row) {
      const auto* cell = cell_at(rows_[row], *column);
      // The match is unanchored, so a label counts anywhere in the cell. That is acceptable
      // because total_keywords left out labels that also occur inside ordinary cells of this
      // column.
      if (cell && RE2::PartialMatch(steps::cell_text(*cell), compiled)) ++dropped;
    }
    steps_.push_back({Json{{"op", "dropRows"}, {"column", *column}, {"pattern", pattern}}, kStepConfidence, false,
                      fmt::format(fmt::runtime(texts::kWhyDropTotals), header_name(header_, *column), dropped,
                                  labels),
                      dropped});
  }

  MappingPage page_;
  const std::vector<steps::Row>& rows_;
  std::size_t first_;
  std::size_t end_;
  const HeaderBlock& header_;
  std::vector<ColumnChoice>& columns_;
  std::vector<ProposedStep> steps_;
};

}  // namespace

// Columns are changed in place, so the caller should read the fields after this call and not
// before. Column numbers in the steps are zero-based positions in that list; first and end bound
// the data rows, with end excluded.
std::vector<ProposedStep> propose_steps(MappingPage page, const std::vector<steps::Row>& rows, std::size_t first,
                                        std::size_t end, const HeaderBlock& header,
                                        std::vector<ColumnChoice>& columns) {
  return Proposer(page, rows, first, end, header, columns).run();
}

}  // namespace tabrivo::recognition
