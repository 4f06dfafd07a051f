/*
 * Scores the columns of a sheet against the fields of a page and hands the fields out from the
 * highest score down. In choose_fields, header texts give meanings, a blank header may inherit one
 * from its left, the cells shift the scores, 方向 columns are settled by their neighbours, and
 * field_for turns meanings into candidates. The order matters: partners have to be set before
 * cells are weighed, and neighbours known before directions are resolved. The helpers share no
 * state beyond the per-column lists passed to them. A column left without a field still gets a
 * choice, marked kNotApplicable, with a reason.
 */
#include "recognition/column_choice.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <optional>

#include "recognition/cell_content.h"
#include "recognition/header_meaning.h"
#include "recognition/page_fields.h"
#include "recognition/recognition_texts.h"

namespace tabrivo::recognition {
namespace {

using mapping::MappingPage;

// One reading of a column, independent of the page until field_for maps it. The reason travels
// with it into the final choice, so it is set wherever a meaning is added.
struct Reasoned {
  Meaning meaning;
  double score;
  std::string why;
};

struct Candidate {
  std::size_t column;
  // A view, so the name it points at has to outlive the candidate list in choose_fields.
  std::string_view field;
  double score;
  std::string why;
};

bool is_amount(Meaning meaning) {
  switch (meaning) {
    case Meaning::OpeningDebit: case Meaning::OpeningCredit: case Meaning::OpeningAmount:
    case Meaning::Debit: case Meaning::Credit:
    case Meaning::ClosingDebit: case Meaning::ClosingCredit: case Meaning::ClosingAmount:
      return true;
    default:
      return false;
  }
}

bool is_direction(Meaning meaning) {
  return meaning == Meaning::OpeningDirection || meaning == Meaning::ClosingDirection ||
         meaning == Meaning::AccountDirection || meaning == Meaning::Direction;
}

bool is_opening(Meaning meaning) {
  return meaning == Meaning::OpeningAmount || meaning == Meaning::OpeningDebit || meaning == Meaning::OpeningCredit;
}

bool is_closing(Meaning meaning) {
  return meaning == Meaning::ClosingAmount || meaning == Meaning::ClosingDebit || meaning == Meaning::ClosingCredit;
}

std::string header_shown(const ColumnHeader& header) {
  return header.parent.empty() ? header.child : header.parent + "/" + header.child;
}

std::optional<Meaning> best_meaning(const std::vector<std::vector<Reasoned>>& meanings, std::size_t column) {
  // An index past the last column counts as no meaning, so callers may ask for column + 1
  // unchecked. The first entry is the best by header text; weigh_by_content changes scores but not
  // the order.
  if (column >= meanings.size() || meanings[column].empty()) return std::nullopt;
  return meanings[column].front().meaning;
}

// A 方向 column belongs to the balance beside it (期初方向 before 期初余额);
// one beside no balance is the account's own direction. The ledgers' 方向
// is their running balance's, which no field takes.
std::vector<Reasoned> resolve_direction(const Reasoned& direction, MappingPage page,
                                        const std::vector<std::vector<Reasoned>>& meanings, std::size_t column) {
  if (page == MappingPage::Journal || page == MappingPage::AuxDetail) return {};
  // The right neighbour is asked first: in 期初余额 | 方向 | 期末余额 the direction goes to the closing
  // balance. The left one counts when the right is no balance.
  std::optional<Meaning> beside = best_meaning(meanings, column + 1);
  if (!beside || !(is_opening(*beside) || is_closing(*beside))) {
    beside = column > 0 ? best_meaning(meanings, column - 1) : std::nullopt;
  }
  if (beside && is_opening(*beside)) {
    // One 方向 before the opening balance may be the account's own side;
    // with a second one at the closing balance it is the opening's.
    bool closing_direction = false;
    // In 方向 | 期初余额 | 方向 | 期末余额, resolving column 0 finds column 2, a direction just before a
    // closing balance. A ClosingDirection named by its own header counts wherever it stands.
    for (std::size_t other = 0; other < meanings.size(); ++other) {
      const auto next = best_meaning(meanings, other + 1);
      const auto meaning = best_meaning(meanings, other);
      closing_direction = closing_direction ||
                          (other != column && meaning && (*meaning == Meaning::Direction ||
                                                          *meaning == Meaning::ClosingDirection) &&
                           next && is_closing(*next)) ||
                          (meaning && *meaning == Meaning::ClosingDirection);
    }
    if (closing_direction) return {{Meaning::OpeningDirection, direction.score + 0.1, direction.why}};
    // Both readings stay in play, the opening one slightly ahead: a score of 0.7 yields 0.75 and
    // 0.7. If the opening field is taken or absent on the page, the account's direction can still
    // be chosen.
    return {{Meaning::OpeningDirection, direction.score + 0.05, direction.why},
            {Meaning::AccountDirection, direction.score, direction.why}};
  }
  if (beside && is_closing(*beside)) return {{Meaning::ClosingDirection, direction.score + 0.05, direction.why}};
  return {{Meaning::AccountDirection, direction.score + 0.05, direction.why}};
}

// The empty header cell right of a debit column is its credit partner.
std::optional<Meaning> partner_of(Meaning left) {
  switch (left) {
    case Meaning::OpeningDebit: case Meaning::OpeningAmount: return Meaning::OpeningCredit;
    case Meaning::Debit: return Meaning::Credit;
    case Meaning::ClosingDebit: case Meaning::ClosingAmount: return Meaning::ClosingCredit;
    default: return std::nullopt;
  }
}

// The cells confirm or weaken what the header says; where the header says
// nothing, they alone may name a code, a date or a direction column.
void weigh_by_content(std::vector<Reasoned>& meanings, const ColumnContent& content) {
  // An empty column proves nothing, and its zero shares would halve scores below.
  if (content.filled == 0) return;
  for (auto& reasoned : meanings) {
    if (reasoned.meaning == Meaning::AccountCode) {
      // Between the two limits the score stays put. 编码 at 0.6 becomes 0.65 when half the cells are
      // codes, and 0.3 when fewer than a fifth are.
      if (content.codes >= 0.5) reasoned.score += 0.05;
      else if (content.codes < 0.2) reasoned.score *= 0.5;
    } else if (reasoned.meaning == Meaning::Date) {
      if (content.dates >= 0.5) reasoned.score += 0.05;
      else if (content.dates < 0.2) reasoned.score *= 0.5;
    } else if (is_amount(reasoned.meaning)) {
      // Few amounts are not enough to lower the score; unrelated texts must also fill more than
      // half of the cells.
      if (content.amounts < 0.3 && content.texts > 0.5) reasoned.score *= 0.5;
    } else if (is_direction(reasoned.meaning)) {
      if (content.directions >= 0.8) reasoned.score += 0.05;
      else if (content.directions < 0.3) reasoned.score *= 0.5;
    }
    reasoned.score = std::min(reasoned.score, 1.0);
  }
  // Known counts as silence, so a column headed 备注 whose cells are nearly all 借 or 贷 can still
  // become a direction.
  const bool header_says_nothing =
      meanings.empty() || std::all_of(meanings.begin(), meanings.end(),
                                      [](const Reasoned& r) { return r.meaning == Meaning::Known; });
  if (!header_says_nothing) return;
  // Added after the loop, so the same cells do not raise the score a second time. Dates and codes
  // enter at 0.5, under kUnsureBelow before the field's weight is applied. Codes also require that
  // the column holds no unrelated text.
  if (content.directions >= 0.8) meanings.push_back({Meaning::Direction, 0.55, std::string(texts::kWhyDirections)});
  else if (content.dates >= 0.8) meanings.push_back({Meaning::Date, 0.5, std::string(texts::kWhyDates)});
  else if (content.codes >= 0.8 && content.texts == 0) meanings.push_back({Meaning::AccountCode, 0.5, std::string(texts::kWhyCodes)});
}

// Rounds the confidence for display, 0.8075 to 0.81; the unsure marks are decided on unrounded
// scores.
double round2(double value) { return std::round(value * 100) / 100; }

}  // namespace

std::vector<ColumnChoice> choose_fields(MappingPage page, std::string_view style, const HeaderBlock& header,
                                        const std::vector<steps::Row>& rows) {
  const std::size_t width = header.columns.size();
  // header.rows must not be empty, since back() is undefined on an empty list.
  const std::size_t data_first = header.rows.back() + 1;

  // What each header says.
  std::vector<std::vector<Reasoned>> meanings(width);
  for (std::size_t column = 0; column < width; ++column) {
    const auto& head = header.columns[column];
    const std::string why = fmt::format(fmt::runtime(texts::kWhyHeader), header_shown(head));
    for (const auto& guess : header_meanings(head.parent, head.child)) {
      meanings[column].push_back({guess.meaning, guess.score, why});
    }
  }
  // A partner does not pass its label on: in 本期借方 | blank | blank the first blank becomes Credit
  // and the second gets nothing, as partner_of has no answer for Credit.
  for (std::size_t column = 1; column < width; ++column) {
    const auto& head = header.columns[column];
    if (!normalized_header(head.parent + head.child).empty()) continue;
    const auto left = best_meaning(meanings, column - 1);
    const auto partner = left ? partner_of(*left) : std::nullopt;
    if (!partner) continue;
    meanings[column].push_back(
        {*partner, 0.8, fmt::format(fmt::runtime(texts::kWhyPartner), header_shown(header.columns[column - 1]))});
  }
  for (std::size_t column = 0; column < width; ++column) {
    weigh_by_content(meanings[column], column_content(rows, data_first, rows.size(), column));
  }
  // A second table is needed because resolve_direction reads the neighbours in meanings, which
  // must stay unresolved until the last column is done.
  std::vector<std::vector<Reasoned>> resolved(width);
  for (std::size_t column = 0; column < width; ++column) {
    for (const auto& reasoned : meanings[column]) {
      if (reasoned.meaning != Meaning::Direction) {
        resolved[column].push_back(reasoned);
        continue;
      }
      for (auto& direction : resolve_direction(reasoned, page, meanings, column)) {
        resolved[column].push_back(std::move(direction));
      }
    }
  }

  // The fields they name on this page.
  std::vector<Candidate> candidates;
  for (std::size_t column = 0; column < width; ++column) {
    for (const auto& reasoned : resolved[column]) {
      const auto field = field_for(page, style, reasoned.meaning);
      if (!field) continue;
      candidates.push_back({column, field->field, std::min(1.0, reasoned.score * field->weight), reasoned.why});
    }
  }
  // Stable, so at equal scores the column further left comes first. The list must not change after
  // this, because chosen keeps pointers into it.
  std::stable_sort(candidates.begin(), candidates.end(),
                   [](const Candidate& a, const Candidate& b) { return a.score > b.score; });

  std::vector<ColumnChoice> choices(width);
  std::vector<const Candidate*> chosen(width, nullptr);
  std::vector<std::string_view> used;
  // If two columns score 0.95 and 0.9 for one field, the first takes it and the second falls back
  // to its next candidate whose field is still free.
  for (const auto& candidate : candidates) {
    if (chosen[candidate.column]) continue;
    if (std::find(used.begin(), used.end(), candidate.field) != used.end()) continue;
    chosen[candidate.column] = &candidate;
    used.push_back(candidate.field);
  }
  for (std::size_t column = 0; column < width; ++column) {
    auto& choice = choices[column];
    const Candidate* mine = chosen[column];
    if (!mine) {
      choice.field = std::string(mapping::kNotApplicable);
      choice.label = std::string(mapping::kOtherLabel);
      // A column whose own field went to a better column.
      const auto lost = std::find_if(candidates.begin(), candidates.end(),
                                     [&](const Candidate& c) { return c.column == column; });
      const std::string shown = header_shown(header.columns[column]);
      if (lost != candidates.end()) {
        // The list is sorted, so lost is the column's strongest candidate. The stronger the lost
        // claim, the less certain the empty choice: a lost 0.9 gives 0.55, a lost 0.6 gives 0.7.
        choice.confidence = round2(std::max(0.5, 1 - lost->score / 2));
        choice.why = fmt::format(fmt::runtime(texts::kWhyTaken), shown, lost->field);
        const auto winner = std::find_if(candidates.begin(), candidates.end(), [&](const Candidate& c) {
          return c.field == lost->field && chosen[c.column] == &c;
        });
        choice.unsure = winner != candidates.end() && winner->score - lost->score < kCloseRunnerUp;
      } else {
        choice.confidence = normalized_header(shown).empty() ? 0.8 : 0.9;
        choice.why = normalized_header(shown).empty() ? std::string(texts::kWhyEmptyHeader)
                                                      : fmt::format(fmt::runtime(texts::kWhyNoField), shown);
      }
      continue;
    }
    choice.field = std::string(mine->field);
    choice.label = std::string(field_label(page, style, mine->field));
    choice.confidence = round2(mine->score);
    choice.why = mine->why;
    bool close = false;
    for (const auto& other : candidates) {
      // The difference can be negative: a column that lost a field at 0.9 and got another at 0.7
      // yields -0.2, which also counts as close and marks the choice unsure.
      if (&other == mine || mine->score - other.score >= kCloseRunnerUp) continue;
      // Another field for this column, or another column for this field.
      if ((other.column == column && other.field != mine->field) ||
          (other.column != column && other.field == mine->field)) {
        close = true;
      }
    }
    choice.unsure = close || mine->score < kUnsureBelow;
  }
  return choices;
}

}  // namespace tabrivo::recognition
