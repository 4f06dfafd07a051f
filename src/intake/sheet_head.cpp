/*
 * Reads the first rows of a sheet as texts, within a limit on file size and a deadline.
 * read_sheet_head passes a HeadSink to the reader; once enough rows have arrived the sink copies
 * the head and stops wanting more, which ends the read with ReadCancelled. A read that runs to its
 * end has its head taken from the finished cells instead.
 */
#include "intake/sheet_head.h"

#include <fmt/format.h>

#include <algorithm>
#include <exception>
#include <filesystem>
#include <mutex>

#include "common/log.h"
#include "common/path_text.h"
#include "intake/row_sink.h"
#include "intake/sheet_reader.h"

namespace tabrivo::intake {
namespace {

SheetHead head_of(const SheetCells& cells, std::uint32_t max_rows) {
  SheetHead head;
  std::uint32_t first_column = kMaxColumns;
  // Columns count from the leftmost cell read so far, not from column A.
  for (const Cell& cell : cells.cells) first_column = std::min(first_column, cell.column());
  const std::size_t rows = std::min<std::size_t>(cells.rows.size(), max_rows);
  for (std::size_t r = 0; r < rows; ++r) {
    const std::size_t begin = cells.rows[r].first_cell;
    const std::size_t end = r + 1 < cells.rows.size() ? cells.rows[r + 1].first_cell : cells.cells.size();
    std::vector<std::string> texts;
    for (std::size_t c = begin; c < end; ++c) {
      const Cell& cell = cells.cells[c];
      const std::size_t column = cell.column() - first_column;
      if (texts.size() <= column) texts.resize(column + 1);
      // Other kinds leave an empty string, which keeps later texts in their column.
      if (cell.kind() == CellKind::Text) texts[column] = cells.text(cell.text_index());
    }
    head.push_back(std::move(texts));
  }
  return head;
}

// Takes the head as soon as the reader has handed over enough rows and
// stops it there; a reader that reads the whole sheet first ends on its own.
class HeadSink : public RowSink {
 public:
  explicit HeadSink(const HeadLimits& limits) : limits_(limits) {}

  std::unique_lock<std::mutex> hold_cells() override { return std::unique_lock(mutex_); }
  void begins(bool /*date1904*/) override {}
  void reading_ends() override {}
  // Turns false once the head is taken or time is up; RowHandover::add then throws before adding
  // more.
  bool wanted() const override { return !head_ && std::chrono::steady_clock::now() < limits_.deadline; }
  void rows_read(const SheetCells& so_far) override {
    if (!head_ && so_far.rows.size() > limits_.rows) head_ = head_of(so_far, limits_.rows);
  }

  std::optional<SheetHead>& head() { return head_; }

 private:
  // A reference, so the limits must outlive the sink.
  const HeadLimits& limits_;
  std::mutex mutex_;
  std::optional<SheetHead> head_;
};

}  // namespace

std::optional<SheetHead> read_sheet_head(std::string_view path, std::string_view sheet, const HeadLimits& limits) {
  std::error_code error;
  const auto bytes = std::filesystem::file_size(common::path_from_utf8(path), error);
  if (error || bytes > limits.file_bytes) return std::nullopt;
  if (std::chrono::steady_clock::now() >= limits.deadline) return std::nullopt;
  HeadSink sink(limits);
  try {
    const ReadSheet read = read_sheet_cells(path, sheet, &sink);
    // A read that finished too late is dropped like one that was stopped.
    if (std::chrono::steady_clock::now() >= limits.deadline) return std::nullopt;
    return head_of(read.cells, limits.rows);
  } catch (const ReadCancelled&) {
    // Holds the head if the sink took one, and is empty if the deadline stopped the read.
    return std::move(sink.head());
  } catch (const std::exception& failure) {
    // Other failures are only logged; the caller sees no head and no reason.
    common::log_info(fmt::format("sheet head of {} / {} not read: {}", path, sheet, failure.what()));
    return std::nullopt;
  }
}

}  // namespace tabrivo::intake
