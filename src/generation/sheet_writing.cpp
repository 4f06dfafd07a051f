#include "generation/sheet_writing.h"

#include <fmt/format.h>

#include "common/display_error.h"
#include "generation/generation_texts.h"
#include "generation/import_format.h"

namespace tabrivo::generation {
namespace {

void append_doubling_apostrophes(std::string& out, std::string_view text) {
  for (const char c : text) {
    out.push_back(c);
    if (c == '\'') out.push_back('\'');
  }
}

}  // namespace

std::string balance_sheet_reference(const LookupTarget& target) {
  std::string reference = "'";
  append_doubling_apostrophes(reference, target.directory);
  reference += "\\[";
  append_doubling_apostrophes(reference, target.file_one_name);
  reference += ']';
  reference += kBalanceSheetName;
  reference += '\'';
  return reference;
}

std::string lookup_formula(std::string_view reference, std::string_view key_column,
                           std::string_view result_column, std::uint32_t row) {
  return fmt::format(R"(=IF({0}{1}="","",INDEX({2}!{3}:{3},MATCH({0}{1},{2}!B:B,0))))", key_column,
                     row, reference, result_column);
}

namespace detail {

void mark_error(ooxml::Worksheet& sheet, std::uint32_t row, std::uint32_t column) {
  sheet.set_text(row, column, texts::kDataErrorCell);
  sheet.set_solid_fill(row, column, kErrorFill);
}

void set_amount_formula(ooxml::Worksheet& sheet, std::uint32_t row, std::uint32_t column,
                        std::string_view formula) {
  sheet.set_formula(row, column, formula);
  sheet.set_number_format(row, column, kAmountFormat);
}

ErrorRows write_data_columns(ooxml::Worksheet& sheet, std::string_view sheet_name,
                             const RowSlice& rows, std::span<const std::uint32_t> sheet_columns,
                             IntegerCells integers) {
  const auto& columns = rows.table.columns();
  if (columns.size() > sheet_columns.size()) {
    throw common::DisplayError(
        fmt::format(fmt::runtime(texts::kTooManyColumns), sheet_name, columns.size(),
                    sheet_columns.size()),
        fmt::format("{} columns for {} sheet positions", columns.size(), sheet_columns.size()));
  }
  const std::size_t end = rows.first + rows.size();
  ErrorRows errors;
  for (std::size_t k = 0; k < columns.size(); ++k) {
    const table::Column& column = columns[k];
    const std::uint32_t sheet_column = sheet_columns[k];
    std::uint32_t row = kFirstDataRow;
    for (std::size_t i = rows.first; i < end; ++i, ++row) {
      if (column.is_missing(i)) {
        mark_error(sheet, row, sheet_column);
        errors.push_back(row);
        continue;
      }
      switch (column.type()) {
        case table::ColumnType::Text:
          sheet.set_text(row, sheet_column, column.text_at(i));
          break;
        case table::ColumnType::Float64:
          sheet.set_number(row, sheet_column, column.float_at(i));
          sheet.set_number_format(row, sheet_column, kAmountFormat);
          break;
        case table::ColumnType::Int32:
          if (integers == IntegerCells::AsText) {
            sheet.set_text(row, sheet_column, fmt::format("{}", column.int_at(i)));
          } else {
            mark_error(sheet, row, sheet_column);
            errors.push_back(row);
          }
          break;
      }
    }
  }
  return errors;
}

ErrorRows write_line_sheet(ooxml::Worksheet& sheet, std::uint32_t sheet_number,
                           const RowSlice& rows, const LookupTarget& target,
                           std::size_t rows_per_sheet, std::span<const std::uint32_t> sheet_columns,
                           std::uint32_t lookup_column, std::string_view key_column) {
  constexpr std::uint32_t kColumnA = 1;
  ErrorRows errors = write_data_columns(sheet, sheet.name(), rows, sheet_columns,
                                        IntegerCells::AsText);
  if (rows.table.column_count() == 0) return errors;

  const std::string reference = balance_sheet_reference(target);
  std::size_t line = (static_cast<std::size_t>(sheet_number) - 1) * rows_per_sheet + 1;
  const std::size_t count = rows.size();
  for (std::size_t i = 0; i < count; ++i, ++line) {
    const auto r = static_cast<std::uint32_t>(i + kFirstDataRow);
    sheet.set_text(r, kColumnA, fmt::format("{}", line));
    sheet.set_formula(r, lookup_column, lookup_formula(reference, key_column, "C", r));
  }
  return errors;
}

}  // namespace detail
}  // namespace tabrivo::generation
