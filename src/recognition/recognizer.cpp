/*
 * Reads a sheet sample and builds a Recognition: the field of each column, the bounds of the data
 * rows, and proposals for steps, style, year and direction chart. recognize runs the stages in a
 * fixed order because each reads what earlier ones left in the result. The columns settle the data
 * bounds, these bound the rows searched for steps, and the steps feed both the account samples and
 * the last check for missing fields. The helpers above it hold no state.
 */
#include "recognition/recognizer.h"

#include <fmt/format.h>

#include <algorithm>

#include "common/domain_texts.h"
#include "common/text.h"
#include "recognition/header_rows.h"
#include "recognition/recognition_texts.h"
#include "recognition/step_proposals.h"
#include "steps/cell_splits.h"

namespace tabrivo::recognition {
namespace {

using mapping::MappingPage;

// An unsure column counts as well, so a field given with doubt is not reported missing.
bool has_field(const std::vector<ColumnChoice>& columns, std::string_view field) {
  return std::any_of(columns.begin(), columns.end(), [&](const ColumnChoice& c) { return c.field == field; });
}

// The required fields no column got; a ledger needs 记账时间 or 会计月 too.
std::vector<std::string> missing_fields(MappingPage page, std::string_view style,
                                        const std::vector<ColumnChoice>& columns) {
  std::vector<std::string> missing;
  for (const auto& target : mapping::field_list(page, style)) {
    if (target.label == mapping::kRequiredLabel && !has_field(columns, target.name)) {
      missing.emplace_back(target.name);
    }
  }
  const bool ledger = page == MappingPage::Journal || page == MappingPage::AuxDetail;
  // Either field is enough to date a ledger: one with 会计月 but no 记账时间 passes. When both are absent
  // only 记账时间 is named.
  if (ledger && !has_field(columns, "记账时间") && !has_field(columns, "会计月")) missing.emplace_back("记账时间");
  return missing;
}

std::string joined(const std::vector<std::string>& parts) {
  std::string out;
  for (const auto& part : parts) {
    if (!out.empty()) out += texts::kFieldJoin;
    out += part;
  }
  return out;
}

// The balance style whose required fields the headers all give, when the
// chosen style's are not all there.
std::optional<std::string_view> better_style(MappingPage page, std::string_view style, const HeaderBlock& header,
                                             const std::vector<steps::Row>& head) {
  if (page != MappingPage::Balance && page != MappingPage::AuxBalance) return std::nullopt;
  for (const auto other : domain::kBalanceStyles) {
    if (other == style) continue;
    // Each style is tried by choosing the fields afresh, because the same header can map to
    // different fields in another style. The first style in kBalanceStyles with nothing missing
    // wins.
    if (missing_fields(page, other, choose_fields(page, other, header, head)).empty()) return other;
  }
  return std::nullopt;
}

// A candidate style together with the required fields it would still leave open, so the caller can
// report them without checking again.
struct NearestStyle {
  std::string_view style;
  std::vector<std::string> missing;
};

// The balance style that leaves fewer required fields without a column than
// `fewer`, fewest first: a sheet by bank account with one signed 余额 reads
// as the signed style, short of its turnover.
std::optional<NearestStyle> nearest_style(MappingPage page, std::string_view style, const HeaderBlock& header,
                                          const std::vector<steps::Row>& head, std::size_t fewer) {
  if (page != MappingPage::Balance && page != MappingPage::AuxBalance) return std::nullopt;
  std::optional<NearestStyle> best;
  for (const auto other : domain::kBalanceStyles) {
    if (other == style) continue;
    auto missing = missing_fields(page, other, choose_fields(page, other, header, head));
    // The comparison is strict, so a tie keeps the earlier style and a style no better than the
    // chosen one is never proposed. With `fewer` at 3, a style missing 3 is passed over, one
    // missing 1 is taken, and after that only one missing 0 can replace it.
    if (missing.size() < (best ? best->missing.size() : fewer)) best = NearestStyle{other, std::move(missing)};
  }
  return best;
}

// The columns as the steps leave them: the fields the steps add count as
// columns of their own.
std::vector<ColumnChoice> with_step_fields(std::vector<ColumnChoice> columns, const std::vector<ProposedStep>& steps) {
  // Works on its own copy. The appended entries have no column in the sheet, so the result serves
  // lookups by field name and not by column index.
  for (const auto& proposed : steps) {
    if (!proposed.step.contains("into")) continue;
    for (const auto& field : proposed.step["into"]) {
      columns.push_back(ColumnChoice{field.get<std::string>(), std::string(mapping::kRequiredLabel), 1, false, {}});
    }
  }
  return columns;
}

// The accounts of the data rows, for telling the chart: the code and name
// columns, or the cell a proposed splitCodeName step splits.
std::vector<mapping::AccountSample> account_samples(const std::vector<steps::Row>& head, std::size_t first,
                                                    std::size_t end, const Recognition& result) {
  std::optional<std::size_t> code;
  std::optional<std::size_t> name;
  std::optional<std::size_t> both;
  for (std::size_t column = 0; column < result.columns.size(); ++column) {
    if (result.columns[column].field == "科目编号") code = column;
    if (result.columns[column].field == "科目名称") name = column;
  }
  for (const auto& proposed : result.steps) {
    // The op is tested first, so the target fields are read only for splitCodeName. Other splits
    // of this kind, whose first target is not 科目编号, are ignored.
    if (proposed.step.value("op", "") == "splitCodeName" && proposed.step["into"][0] == "科目编号") {
      both = proposed.step["column"].get<std::size_t>();
    }
  }
  std::vector<mapping::AccountSample> accounts;
  for (std::size_t row = first; row < end && row < head.size(); ++row) {
    // Gives an empty string for an absent column and for a row too short to reach it, so ragged
    // rows need no check at the calls.
    const auto text = [&](std::optional<std::size_t> column) {
      return column && *column < head[row].size() ? steps::cell_text(head[row][*column]) : std::string();
    };
    // A proposed split comes before a plain code column, as its cell holds both parts. With
    // neither, no accounts are returned; with a code column alone, the names are empty.
    if (both) {
      auto parts = steps::split_code_name(text(both));
      accounts.push_back({std::move(parts.first), std::move(parts.second)});
    } else if (code) {
      accounts.push_back({text(code), text(name)});
    }
  }
  return accounts;
}

// The side each row's balance is on, by the sheet's 期末方向 or, where it
// says neither 借 nor 贷 (平, empty), its 期初方向; in the rows of
// account_samples.
std::vector<std::string> balance_sides(const std::vector<steps::Row>& head, std::size_t first, std::size_t end,
                                       const Recognition& result) {
  std::optional<std::size_t> opening;
  std::optional<std::size_t> closing;
  for (std::size_t column = 0; column < result.columns.size(); ++column) {
    if (result.columns[column].field == "期初方向") opening = column;
    if (result.columns[column].field == "期末方向") closing = column;
  }
  std::vector<std::string> sides;
  // No direction column gives an empty list, not a list of empty sides.
  if (!opening && !closing) return sides;
  const auto side_at = [&](std::size_t row, std::optional<std::size_t> column) -> std::string {
    if (!column || *column >= head[row].size()) return {};
    const auto text = steps::cell_text(head[row][*column]);
    const auto trimmed = common::trim_white_space(text);
    // Matching the start of the text also accepts longer forms, so 借方 yields 借.
    if (trimmed.starts_with("借")) return "借";
    if (trimmed.starts_with("贷")) return "贷";
    return {};
  };
  for (std::size_t row = first; row < end && row < head.size(); ++row) {
    // One entry is added per row even when no side is found, which keeps the list in step with the
    // account rows. A closing cell of 平 with an opening cell of 借 gives 借.
    auto side = side_at(row, closing);
    sides.push_back(side.empty() ? side_at(row, opening) : std::move(side));
  }
  return sides;
}

ColumnChoice left_out(std::string_view why) {
  return ColumnChoice{std::string(mapping::kNotApplicable), std::string(mapping::kOtherLabel), 0, false,
                      std::string(why)};
}

}  // namespace

// Column entries match the sheet's columns by index, whichever path is taken. Problems are
// reported as messages in the result; without a header it returns early with no data bounds, steps
// or chart.
Recognition recognize(MappingPage page, std::string_view balance_style, const SheetSample& sheet) {
  Recognition result;
  // Everything judged from data rows below sees at most kHeadRows rows, even if the caller passes
  // more. Only the tail reaches further down.
  const std::vector<steps::Row> head(sheet.head.begin(),
                                     sheet.head.begin() + static_cast<std::ptrdiff_t>(
                                                              std::min(sheet.head.size(), kHeadRows)));
  const std::size_t width = std::min(sheet.columns, kMaxColumns);
  const auto header = find_header(head, width);
  if (!header) {
    result.columns.assign(sheet.columns, left_out(texts::kWhyNoHeader));
    // left_out does not mark a column as doubtful, so it is done here. The count message at the
    // end is not added on this path.
    for (auto& column : result.columns) column.unsure = true;
    if (!head.empty()) {
      result.messages.push_back({"error", fmt::format(fmt::runtime(texts::kNoHeaderFound), head.size())});
    }
    return result;
  }
  result.header_rows = header->rows;
  result.columns = choose_fields(page, balance_style, *header, head);
  // Brings the list to the sheet's full column count, so columns past kMaxColumns are present but
  // not applicable.
  result.columns.resize(sheet.columns, left_out(texts::kWhyBeyondWidth));
  if (sheet.columns > kMaxColumns) {
    result.messages.push_back({"info", fmt::format(fmt::runtime(texts::kTooWide), kMaxColumns, sheet.columns)});
  }

  std::vector<std::string> missing = missing_fields(page, balance_style, result.columns);
  if (!missing.empty()) {
    // This only picks the wording of the error; the switch is made by nearest_style below. If a
    // style with nothing missing exists, both searches name the same one, since each keeps the
    // first such style.
    const auto style = better_style(page, balance_style, *header, head);
    std::string text(style ? texts::kBalanceHeaderFailed : texts::kHeaderFailed);
    text += fmt::format(fmt::runtime(texts::kFieldsNotFound), joined(missing));
    if (style) text += fmt::format(fmt::runtime(texts::kStyleSuggested), *style);
    result.messages.push_back({"error", std::move(text)});
    if (const auto nearest = nearest_style(page, balance_style, *header, head, missing.size())) {
      // The columns are chosen again for the new style and must be padded again. From here on
      // result.columns, result.balance_style and missing all describe the proposed style, not the
      // requested one.
      result.columns = choose_fields(page, nearest->style, *header, head);
      result.columns.resize(sheet.columns, left_out(texts::kWhyBeyondWidth));
      result.balance_style = std::string(nearest->style);
      missing = nearest->missing;
      result.messages.push_back(
          {"info", fmt::format(fmt::runtime(std::string(texts::kStyleProposed) +
                                            (missing.empty() ? "" : std::string(texts::kStyleCannotGive))),
                               nearest->style, joined(missing))});
    }
  }
  // Final for a sheet with only a header; otherwise replaced once the steps are known.
  result.missing = missing;

  const std::size_t header_end = header->rows.back() + 1;
  result.before_num = rows_before_data(head, header_end, result.columns);
  // The tail's first row plus its length is the sheet's row count. With a tail of 3 rows from row
  // 0 and a header in row 2, header_end is 3 and nothing follows. Without a tail this stays false.
  const bool nothing_below = sheet.tail && header_end >= sheet.tail->first + sheet.tail->rows.size();
  // Setting the start here also keeps the message about absent code rows from being added to a
  // sheet that has no rows to check.
  if (nothing_below) result.before_num = header_end;
  if (!result.before_num) result.messages.push_back({"info", std::string(texts::kNoCodeRows)});
  const std::size_t data_first = result.before_num.value_or(header_end);
  std::size_t data_end = head.size();
  if (sheet.tail) {
    result.after_num = rows_after_data(*sheet.tail, data_first, result.columns);
    const std::size_t total = sheet.tail->first + sheet.tail->rows.size();
    if (result.after_num) {
      // Both bounds are needed: the count from the end is for the whole sheet, while data_end
      // indexes head. In a 12-row sheet held whole in head, 2 rows cut from the end give 10; in a
      // long sheet head.size() is the smaller.
      data_end = std::min(data_end, total - *result.after_num);
    } else if (result.before_num && has_field(result.columns, "科目编号")) {
      // Reported only when a start was found and a code column exists; with no start, the earlier
      // message already tells the user.
      result.messages.push_back(
          {"info", fmt::format(fmt::runtime(texts::kNoCodeInTail), sheet.tail->rows.size())});
    }
  }
  if (const auto keywords = total_keywords(head, data_first, data_end, result.columns)) {
    result.keywords = keywords->keywords;
    result.column_name = keywords->column;
  }
  result.year = proposed_year(head, data_first, data_end, result.columns);
  result.header_only = nothing_below;
  if (result.header_only) {
    result.messages.push_back({"info", std::string(texts::kHeaderOnly)});
  } else {
    // Must run before account_samples, which looks in result.steps for a split of code and name.
    result.steps = propose_steps(page, head, data_first, data_end, *header, result.columns);
    if ((page == MappingPage::Balance || page == MappingPage::AuxBalance) && !has_field(result.columns, "借贷方向")) {
      const auto accounts = account_samples(head, data_first, data_end, result);
      // Where the sheet gives each balance's side, those sides tell the chart
      // better than a few account names can.
      auto chart = mapping::confirm_by_sides(mapping::guess_direction_preset(accounts), accounts,
                                             balance_sides(head, data_first, data_end, result));
      // Assets and liabilities take the same side in every chart; classes 4
      // to 6 (equity or costs, income, expenses) differ between them.
      const bool matters = std::any_of(accounts.begin(), accounts.end(), [](const mapping::AccountSample& a) {
        return a.code.starts_with('4') || a.code.starts_with('5') || a.code.starts_with('6');
      });
      // An unsure guess is kept only when it could change a side. Codes 1001 and 2202 alone drop
      // it; adding 5001 keeps it, and unsettled_parts then asks about it on the balance page.
      if (chart.sure || matters) result.chart = std::move(chart);
    }
    // Checks again with the fields the steps will add, under the style now in force. A 科目编号 that
    // only a splitCodeName step supplies was missing above and is found here.
    const auto still_missing = missing_fields(page, result.balance_style.value_or(std::string(balance_style)),
                                              with_step_fields(result.columns, result.steps));
    result.missing = still_missing;
    if (still_missing.empty() && !result.balance_style) {
      // The only error that can be present here is the one about missing fields, and the steps
      // have now answered it. After a style switch it stays, because it speaks of the style that
      // was asked for.
      std::erase_if(result.messages, [](const Message& message) { return message.kind == "error"; });
    }
  }

  // Counted last, so that it reflects the columns after a style switch.
  const auto unsure = static_cast<std::size_t>(std::count_if(
      result.columns.begin(), result.columns.end(), [](const ColumnChoice& c) { return c.unsure; }));
  if (unsure > 0) result.messages.push_back({"info", fmt::format(fmt::runtime(texts::kUnsureColumns), unsure)});
  return result;
}

}  // namespace tabrivo::recognition
