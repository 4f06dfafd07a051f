/*
 * Turns table values into worksheet cells, marks the ones that are missing or not accepted, and
 * adds lookup formulas together with their precomputed results. write_line_sheet drives the work:
 * it reserves the rows, lets write_data_columns fill the sheet column by column, then goes down
 * the rows once more for line numbers and lookups. written_cell decides what a value becomes for
 * both the data cells and the lookup keys, so the two passes share one conversion. Marked rows are
 * collected during the first pass and returned to the caller.
 */
#include "generation/sheet_writing.h"

#include <fmt/format.h>

#include "checks/field_rules.h"
#include "common/display_error.h"
#include "generation/generation_texts.h"
#include "generation/import_format.h"

namespace tabrivo::generation {

LookupTarget LookupTarget::same_workbook(const BalanceLookup* balance) {
  return {fmt::format("'{}'", kBalanceSheetName), balance};
}

LookupTarget LookupTarget::linked(std::size_t link, const BalanceLookup* balance) {
  return {fmt::format("'[{}]{}'", link, kBalanceSheetName), balance};
}

formula::Value LookupTarget::result(const formula::Value& key, LookupColumn column) const {
  return balance == nullptr ? formula::Value{} : balance->lookup(key, column);
}

std::string lookup_formula(std::string_view reference, std::string_view key_column,
                           std::string_view result_column, std::uint32_t row) {
  // The numbered arguments repeat the key cell and the sheet reference. Key "L", row 5 and result
  // "C" give =IF(L5="","",INDEX(ref!C:C,MATCH(L5,ref!B:B,0))), where ref is the reference. The IF
  // keeps an empty key from ending in a failed MATCH.
  return fmt::format(R"(=IF({0}{1}="","",INDEX({2}!{3}:{3},MATCH({0}{1},{2}!B:B,0))))", key_column,
                     row, reference, result_column);
}

namespace detail {

void mark_error(ooxml::Worksheet& sheet, std::uint32_t row, std::uint32_t column) {
  sheet.set_text(row, column, texts::kDataErrorCell);
  sheet.set_solid_fill(row, column, kErrorFill);
}

void set_amount_formula(ooxml::Worksheet& sheet, std::uint32_t row, std::uint32_t column,
                        std::string_view formula, const formula::Value& result) {
  sheet.set_formula(row, column, formula, result);
  sheet.set_number_format(row, column, kAmountFormat);
}

WrittenCell written_cell(const table::Column& column, std::size_t row, IntegerCells integers,
                         std::string& buffer) {
  // The marking carries the same text that mark_error writes, so a lookup on a missing key uses
  // what its cell shows.
  const WrittenCell marked{formula::text(texts::kDataErrorCell), true};
  if (column.is_missing(row)) return marked;
  switch (column.type()) {
    case table::ColumnType::Text: return {formula::text(column.text_at(row)), false};
    case table::ColumnType::Float64: return {formula::number(column.float_at(row)), false};
    case table::ColumnType::Int32:
      if (integers == IntegerCells::AsError) return marked;
      // The digits are kept in the caller's buffer, so a result has to be used before the next
      // call that reuses the buffer.
      buffer.clear();
      fmt::format_to(std::back_inserter(buffer), "{}", column.int_at(row));
      return {formula::text(buffer), false};
  }
  return marked;
}

ErrorRows write_data_columns(ooxml::Worksheet& sheet, std::string_view sheet_name,
                             const RowSlice& rows, std::span<const std::uint32_t> sheet_columns,
                             IntegerCells integers) {
  const std::size_t column_count = rows.column_count();
  // Checked before the first cell is written, so a slice that is too wide adds no cells. A
  // narrower one is accepted and leaves the remaining positions unused.
  if (column_count > sheet_columns.size()) {
    throw common::DisplayError(
        fmt::format(fmt::runtime(texts::kTooManyColumns), sheet_name, column_count,
                    sheet_columns.size()),
        fmt::format("{} columns for {} sheet positions", column_count, sheet_columns.size()));
  }
  const std::size_t count = rows.size();
  ErrorRows errors;
  std::string buffer;
  for (std::size_t k = 0; k < column_count; ++k) {
    const table::Column& column = rows.column(k);
    const std::uint32_t sheet_column = sheet_columns[k];
    // A value the import does not accept in this field (会计月 2020.5) is
    // marked like a missing one; the field check lists the same cells.
    const auto rule = checks::field_rule(column.name());
    const bool is_text = column.type() == table::ColumnType::Text;
    std::string_view last_accepted;  // months and years come in long runs
    // Separates "nothing accepted yet" from an accepted empty text; without it an empty first
    // value would equal the empty last_accepted and skip the rule.
    bool any_accepted = false;
    std::uint32_t row = kFirstDataRow;
    for (std::size_t i = 0; i < count; ++i, ++row) {
      const std::size_t source = rows.source_row(i);
      const WrittenCell cell = written_cell(column, source, integers, buffer);
      bool rejected = false;
      if (rule && !cell.marked) {
        // A text equal to the last accepted one skips the rule, so a run of 1,000 equal accepted
        // values is checked once. Rejected texts are not remembered and are checked each time.
        if (is_text && any_accepted && column.text_at(source) == last_accepted) {
          rejected = false;
        } else {
          rejected = !checks::accepts(*rule, column, source);
          if (!rejected && is_text) {
            last_accepted = column.text_at(source);
            any_accepted = true;
          }
        }
      }
      if (cell.marked || rejected) {
        mark_error(sheet, row, sheet_column);
        // Columns are the outer loop, so the list is not sorted by row and may repeat one: errors
        // in rows 5 and 7 of one column and row 5 of the next give 5, 7, 5.
        errors.push_back(row);
      } else if (cell.value.kind == formula::Value::Kind::Number) {
        sheet.set_number(row, sheet_column, cell.value.number);
        sheet.set_number_format(row, sheet_column, kAmountFormat);
      } else {
        sheet.set_text(row, sheet_column, cell.value.text);
      }
    }
  }
  return errors;
}

void set_lookup(ooxml::Worksheet& sheet, const RowSlice& rows, std::size_t i, std::uint32_t r,
                const LookupTarget& target, const LookupCells& cells) {
  std::string buffer;
  // A table narrower than the sheet leaves the key cell empty.
  const formula::Value key =
      cells.key_table_column < rows.column_count()
          ? written_cell(rows.column(cells.key_table_column), rows.source_row(i), IntegerCells::AsText, buffer).value
          : formula::Value{};
  // This letter and the column passed to target.result both follow looked_up; they must stay in
  // step, or the stored result would differ from what the formula computes.
  const std::string_view result_column = cells.looked_up == LookupColumn::Name ? "C" : "F";
  sheet.set_formula(r, cells.result_column, lookup_formula(target.sheet_reference, cells.key_column, result_column, r),
                    target.result(key, cells.looked_up));
}

ErrorRows write_line_sheet(ooxml::Worksheet& sheet, std::uint32_t sheet_number,
                           const RowSlice& rows, const LookupTarget& target,
                           std::size_t rows_per_sheet, std::span<const std::uint32_t> sheet_columns,
                           const LookupCells& lookup) {
  constexpr std::uint32_t kColumnA = 1;
  const std::size_t count = rows.size();
  // Each row holds its data cells, the line number and the lookup.
  if (count > 0 && rows.column_count() <= sheet_columns.size()) {
    // The last row is inclusive: with data starting at row 5, three rows reserve 5 to 7. An empty
    // slice is excluded above because its last row would lie before its first.
    sheet.reserve_rows(kFirstDataRow, static_cast<std::uint32_t>(kFirstDataRow + count - 1),
                       static_cast<std::uint32_t>(rows.column_count() + 2));
  }
  ErrorRows errors = write_data_columns(sheet, sheet.name(), rows, sheet_columns,
                                        IntegerCells::AsText);
  // Without columns there is no data to number, so column A and the lookups stay empty too.
  if (rows.column_count() == 0) return errors;

  // Sheet 2 with 190000 rows per sheet starts at 1 * 190000 + 1 = 190001. The cast widens before
  // multiplying, and rows_per_sheet has to match how the rows were split, or the numbering would
  // skip or repeat between sheets.
  std::size_t line = (static_cast<std::size_t>(sheet_number) - 1) * rows_per_sheet + 1;
  for (std::size_t i = 0; i < count; ++i, ++line) {
    const auto r = static_cast<std::uint32_t>(i + kFirstDataRow);
    sheet.set_text(r, kColumnA, fmt::format("{}", line));
    set_lookup(sheet, rows, i, r, target, lookup);
  }
  return errors;
}

}  // namespace detail
}  // namespace tabrivo::generation
