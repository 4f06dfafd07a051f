/*
 * Turns one worksheet's records into a SheetCells, and answers separately whether the sheet holds
 * a value at all. The reading loop decodes a record through its own RecordReader and hands the
 * fields to SheetBuilder, which checks the column, picks the cell kind and stores the cell; finish
 * then moves the result out. Both entry points require a BOF first, follow nested substreams with
 * a depth counter, and rethrow BiffError as SheetReadError. A formula with a text result spans two
 * records, so its position is held between them.
 */
#include "intake/xls/biff_sheet.h"

#include <cstring>

#include "common/text.h"
#include "intake/workbook.h"
#include "intake/xls/biff_records.h"

namespace tabrivo::intake::xls {
namespace {

class SheetBuilder {
 public:
  SheetBuilder(const std::vector<std::string>& sst, const std::vector<CellKind>& xf_kinds)
      : sst_count_(sst.size()), xf_kinds_(xf_kinds) {
    // The shared strings go in first, so a LABELSST index serves unchanged as the cell's text
    // index.
    sheet_.texts = sst;
  }

  void number(std::uint16_t row, std::uint16_t column, std::uint16_t xf, double value) {
    // An XF index past the table is not an error: the value is kept with the plain Number kind.
    add(row, Cell::number(checked(column), xf < xf_kinds_.size() ? xf_kinds_[xf] : CellKind::Number, value));
  }
  void shared_text(std::uint16_t row, std::uint16_t column, std::uint32_t index) {
    // The limit is the shared string count taken at construction, so texts added for other cells
    // never widen the accepted range.
    if (index >= sst_count_) throw SheetReadError("LABELSST index " + std::to_string(index) + " out of range");
    add(row, Cell::text(checked(column), CellKind::Text, index));
  }
  void text(std::uint16_t row, std::uint16_t column, const std::string& value) {
    add(row, Cell::text(checked(column), CellKind::Text,
                        sheet_.add_text(std::string(common::trim_white_space(value)))));
  }
  void boolean(std::uint16_t row, std::uint16_t column, bool value) {
    add(row, Cell::boolean(checked(column), value));
  }
  void error(std::uint16_t row, std::uint16_t column, std::uint8_t code) {
    const std::string_view text = error_text(code);
    // A code without a known text keeps its number: 99 would be stored as "#99".
    add(row, Cell::text(checked(column), CellKind::Error,
                        sheet_.add_text(text.empty() ? "#" + std::to_string(code) : std::string(text))));
  }

  // Moves the cells out and leaves the builder spent, so this must be the last call on it.
  SheetCells finish() { return std::move(sheet_); }

 private:
  static std::uint32_t checked(std::uint16_t column) {
    // A column out of range fails the whole sheet rather than dropping the one cell.
    if (column >= kMaxColumns) throw SheetReadError("column " + std::to_string(column) + " beyond the sheet");
    return column;
  }
  void add(std::uint16_t row, Cell cell) {
    // Runs before each push, not just at the first cell of a row, so begin_row has to accept the
    // same row again.
    sheet_.begin_row(row);
    sheet_.cells.push_back(cell);
  }

  std::size_t sst_count_;
  // Held by reference: the caller's vector must outlive the builder.
  const std::vector<CellKind>& xf_kinds_;
  SheetCells sheet_;
};

}  // namespace

SheetCells read_biff_sheet(std::span<const std::uint8_t> stream, std::size_t offset,
                           const std::vector<std::string>& sst, const std::vector<CellKind>& xf_kinds,
                           std::string_view byte_charset) {
  SheetBuilder builder(sst, xf_kinds);
  try {
    RecordStream records(stream, offset);
    Record record;
    if (!records.next(record) || record.type != record_type::kBof) throw SheetReadError("no BOF at the sheet offset");
    // A FORMULA whose text result follows in the next STRING record.
    bool string_pending = false;
    // The pending position has meaning only while string_pending is true.
    std::uint16_t pending_row = 0;
    std::uint16_t pending_column = 0;
    // Charts and other objects embedded in a sheet bring their own BOF..EOF.
    int depth = 1;
    while (records.next(record)) {
      RecordReader reader(record, byte_charset);
      switch (record.type) {
        case record_type::kBof:
          ++depth;
          break;
        case record_type::kEof:
          // The sheet's own BOF was consumed above, hence the start at 1. An embedded chart raises
          // depth to 2 and its EOF brings it back to 1; only the EOF that reaches 0 ends the
          // sheet.
          if (--depth == 0) return builder.finish();
          break;
        case record_type::kNumber: {
          const auto row = reader.u16();
          const auto column = reader.u16();
          const auto xf = reader.u16();
          builder.number(row, column, xf, reader.f64());
          break;
        }
        case record_type::kRk: {
          const auto row = reader.u16();
          const auto column = reader.u16();
          const auto xf = reader.u16();
          builder.number(row, column, xf, decode_rk(reader.u32()));
          break;
        }
        case record_type::kMulRk: {
          const auto row = reader.u16();
          const auto first = reader.u16();
          // Six bytes per cell, then the last column.
          const std::size_t count = record.data().size() >= 6 ? (record.data().size() - 6) / 6 : 0;
          // A 24-byte record gives (24 - 6) / 6 = 3 cells, at first, first + 1 and first + 2.
          // Below 6 bytes the count is 0, which keeps the unsigned subtraction from wrapping.
          for (std::size_t idx = 0; idx < count; ++idx) {
            const auto xf = reader.u16();
            builder.number(row, static_cast<std::uint16_t>(first + idx), xf, decode_rk(reader.u32()));
          }
          break;
        }
        case record_type::kLabelSst: {
          const auto row = reader.u16();
          const auto column = reader.u16();
          // The XF index is read only to move on to the string index; text cells take no kind from
          // it.
          reader.u16();
          builder.shared_text(row, column, reader.u32());
          break;
        }
        case record_type::kLabel: {
          const auto row = reader.u16();
          const auto column = reader.u16();
          reader.u16();
          builder.text(row, column, reader.unicode_string());
          break;
        }
        case record_type::kBoolErr: {
          const auto row = reader.u16();
          const auto column = reader.u16();
          reader.u16();
          const auto value = reader.u8();
          // The value byte comes before the flag that says how to read it, so it is fetched first:
          // value 1 with flag 0 is TRUE, while a nonzero flag makes it an error code.
          if (reader.u8() != 0) {
            builder.error(row, column, value);
          } else {
            builder.boolean(row, column, value != 0);
          }
          break;
        }
        case record_type::kFormula: {
          const auto row = reader.u16();
          const auto column = reader.u16();
          const auto xf = reader.u16();
          std::uint8_t result[8];
          for (auto& byte : result) byte = reader.u8();
          // A new formula drops a text still awaited by an earlier one, so a later STRING cannot
          // land in the wrong cell.
          string_pending = false;
          // Unless the last two bytes are both 0xFF, the eight bytes are a double, copied as they
          // stand, which relies on a little-endian host. Otherwise byte 0 selects the result type
          // and byte 2 holds a boolean or error code: 01 00 01 00 00 00 FF FF is TRUE.
          if (result[6] != 0xFF || result[7] != 0xFF) {
            double value = 0;
            std::memcpy(&value, result, sizeof value);
            builder.number(row, column, xf, value);
          } else if (result[0] == 0) {
            // No cell is stored yet; if no STRING follows, this formula leaves none.
            string_pending = true;
            pending_row = row;
            pending_column = column;
          } else if (result[0] == 1) {
            builder.boolean(row, column, result[2] != 0);
          } else if (result[0] == 2) {
            builder.error(row, column, result[2]);
          } else if (result[0] == 3) {
            builder.text(row, column, {});
          }
          break;
        }
        case record_type::kString:
          // Records between the FORMULA and its STRING do not clear the flag, so the two need not
          // be adjacent. A STRING with nothing pending is ignored.
          if (string_pending) builder.text(pending_row, pending_column, reader.unicode_string());
          string_pending = false;
          break;
        default:
          break;
      }
    }
  } catch (const BiffError& error) {
    throw SheetReadError(error.what());
  }
  // No EOF: the stream ended early; keep what was read, as a truncated
  // sheet's cells are still its cells.
  return builder.finish();
}

bool biff_sheet_holds_data(std::span<const std::uint8_t> stream, std::size_t offset) {
  try {
    RecordStream records(stream, offset);
    Record record;
    if (!records.next(record) || record.type != record_type::kBof) throw SheetReadError("no BOF at the sheet offset");
    int depth = 1;
    while (records.next(record)) {
      switch (record.type) {
        case record_type::kBof:
          ++depth;
          break;
        case record_type::kEof:
          if (--depth == 0) return false;
          break;
        case record_type::kNumber:
        case record_type::kRk:
        case record_type::kMulRk:
        case record_type::kLabelSst:
        case record_type::kLabel:
        case record_type::kBoolErr:
        case record_type::kFormula:
          // Counted at any depth, as the reader keeps them.
          return true;
        default:
          break;
      }
    }
  } catch (const BiffError& error) {
    throw SheetReadError(error.what());
  }
  // Records that run out without an EOF count as no data, not as an error.
  return false;
}

}  // namespace tabrivo::intake::xls
