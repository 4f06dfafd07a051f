/*
 * Holds one sheet's cells and serves them as JSON rows, first from the reader's own growing cells
 * and later from the finished sheet. While the read goes on, rows_read() extends a layout over the
 * reader's cells, and window() and progress() answer from it; complete() then puts the finished
 * sheet in its place, and close() ends it all with a message. One mutex guards this state, and the
 * condition variable wakes those waiting in with_complete(). begins() has to come before rows are
 * served, since it sets the date system they are written with, and reading_ends() before the
 * reader's cells go away.
 */
#include "sheets/cached_sheet.h"

#include <algorithm>

#include "common/display_error.h"

namespace tabrivo::sheets {

CachedSheet::CachedSheet(std::string handle, std::string path, std::string sheet)
    : handle_(std::move(handle)), path_(std::move(path)), sheet_(std::move(sheet)) {}

// The reader has to hold this lock while it changes its cells, because window() reads those same
// cells under it. It must be let go before rows_read(), which locks the mutex itself.
std::unique_lock<std::mutex> CachedSheet::hold_cells() { return std::unique_lock(mutex_); }

void CachedSheet::begins(bool date1904) {
  std::lock_guard lock(mutex_);
  reading_.date1904 = date1904;
}

void CachedSheet::rows_read(const intake::SheetCells& so_far) {
  std::lock_guard lock(mutex_);
  // A read that goes on after a close changes nothing, so no pointer to the reader's cells is
  // stored again.
  if (closed_message_ || read_) return;
  Reading& reading = reading_;
  reading.cells = &so_far;
  auto& layout = reading.layout;
  auto& segments = layout.segments;
  // The row still open last time may have grown (a row split over two
  // elements); its segment is made again.
  if (reading.has_tail) segments.pop_back();
  reading.has_tail = false;
  const auto cell_count = static_cast<std::uint32_t>(so_far.cells.size());
  // Starts again at the row that was last before, as its end may have moved. With row starts at
  // cells 0, 4 and 9 and 12 cells, the segments are [0,4), [4,9) and [9,12) and rows_final is 2;
  // once there are 15 cells, the third is made again as [9,15).
  for (std::size_t idx = reading.rows_final; idx < so_far.rows.size(); ++idx) {
    const intake::RowStart start = so_far.rows[idx];
    const bool last = idx + 1 == so_far.rows.size();
    const std::uint32_t end = last ? cell_count : so_far.rows[idx + 1].first_cell;
    // A row without cells gets no segment. If it is the last one, has_tail stays false, so the
    // next call does not pop an earlier row's segment.
    if (start.first_cell == end) continue;
    // Rows listed out of order are put in order once the read is complete.
    if (!segments.empty() && segments.back().row >= start.row) reading.servable = false;
    segments.push_back({start.row, start.first_cell, end});
    reading.has_tail = last;
  }
  reading.rows_final = so_far.rows.empty() ? 0 : so_far.rows.size() - 1;
  // Seeds the minimum from a real cell; otherwise it would start from the layout's initial value.
  if (reading.cells_seen == 0 && cell_count > 0) layout.first_column = so_far.cells.front().column();
  for (std::size_t idx = reading.cells_seen; idx < cell_count; ++idx) {
    const std::uint32_t column = so_far.cells[idx].column();
    layout.first_column = std::min(layout.first_column, column);
    reading.last_column = std::max(reading.last_column, column);
  }
  reading.cells_seen = cell_count;
  if (segments.empty()) return;
  layout.first_row = segments.front().row;
  // Gaps count as rows: sheet rows 5 to 104 give 100, even if some hold no cells. With rows out of
  // order the figure means nothing, but servable is already false then.
  layout.row_count = std::size_t{segments.back().row} - layout.first_row + 1;
  layout.column_count = std::size_t{reading.last_column} - layout.first_column + 1;
  if (!intake::within_grid_limits(layout.row_count, layout.column_count, cell_count)) reading.servable = false;
}

void CachedSheet::reading_ends() {
  std::lock_guard lock(mutex_);
  // The layout stays, so until complete() the progress still counts rows while window() returns an
  // empty array.
  reading_.cells = nullptr;
}

void CachedSheet::complete(intake::ReadSheet read) {
  {
    std::lock_guard lock(mutex_);
    if (closed_message_) return;
    read_ = std::make_shared<const intake::ReadSheet>(std::move(read));
    reading_ = Reading();
  }
  ready_.notify_all();
}

void CachedSheet::close(std::string message) {
  std::shared_ptr<const intake::ReadSheet> dropped;
  {
    std::lock_guard lock(mutex_);
    // The first message stays; a later close does not replace the reason.
    if (closed_message_) return;
    closed_message_ = std::move(message);
    dropped.swap(read_);
    reading_ = Reading();
  }
  ready_.notify_all();
  // `dropped` frees the cells here, outside the lock (unless a confirmation
  // still cleans from them: then when it is done).
}

bool CachedSheet::closed() const {
  std::lock_guard lock(mutex_);
  return closed_message_.has_value();
}

SheetProgress CachedSheet::progress() const {
  std::lock_guard lock(mutex_);
  return progress_locked();
}

SheetProgress CachedSheet::progress_locked() const {
  if (read_) {
    const auto& layout = read_->layout;
    return {layout.row_count, layout.column_count, true, layout.first_row, layout.first_column};
  }
  // Zero rows and columns, not complete: there is nothing to ask for yet.
  if (!reading_.servable) return {};
  const auto& layout = reading_.layout;
  return {layout.row_count, layout.column_count, false, layout.first_row, layout.first_column};
}

CachedSheet::Window CachedSheet::window(std::size_t first, std::size_t count) const {
  std::lock_guard lock(mutex_);
  throw_if_closed();
  Window window{"[", progress_locked()};
  const auto append = [&](const intake::SheetCells& cells, const intake::GridLayout& layout, bool date1904) {
    if (first >= layout.row_count) return;
    // The check above keeps the subtraction from wrapping. For 100 rows of 30 columns, first 90
    // and count 50 give min(50, 10, 8333) = 10 rows, so end is 100.
    const std::size_t rows = std::min({count, layout.row_count - first, rows_per_window(layout.column_count)});
    const std::size_t end = first + rows;
    intake::append_grid_rows(window.rows_json, cells, layout, date1904, first, end);
  };
  if (read_) {
    append(read_->cells, read_->layout, read_->date1904);
  } else if (reading_.cells != nullptr && reading_.servable) {
    append(*reading_.cells, reading_.layout, reading_.date1904);
  }
  window.rows_json += ']';
  return window;
}

std::size_t CachedSheet::bytes() const {
  std::lock_guard lock(mutex_);
  return read_ ? sheet_bytes(*read_) : 0;
}

void CachedSheet::throw_if_closed() const {
  if (closed_message_) throw common::DisplayError(*closed_message_, "sheet handle " + handle_ + " is closed");
}

std::size_t rows_per_window(std::size_t columns) noexcept {
  // The inner guard avoids dividing by zero for a sheet without columns. The outer one covers very
  // wide sheets: 250,000 / 300,000 is 0, raised to one row.
  return std::max<std::size_t>(1, kMostWindowCells / std::max<std::size_t>(1, columns));
}

std::size_t sheet_bytes(const intake::ReadSheet& read) {
  const auto& layout = read.layout;
  const auto& cells = read.cells;
  std::size_t bytes = cells.cells.capacity() * sizeof(intake::Cell) +
                      cells.rows.capacity() * sizeof(intake::RowStart) +
                      layout.segments.capacity() * sizeof(intake::GridSegment);
  // Texts of the sheet's own; a workbook's shared strings count as well,
  // since the sheet keeps them alive.
  const auto add_texts = [&bytes](const std::vector<std::string>& texts) {
    bytes += texts.capacity() * sizeof(std::string);
    for (const auto& text : texts) {
      // A longer text adds its buffer with the terminating null, so a capacity of 31 adds 32
      // bytes.
      if (text.capacity() > 15) bytes += text.capacity() + 1;
    }
  };
  add_texts(cells.texts);
  if (cells.shared) add_texts(*cells.shared);
  return bytes;
}

}  // namespace tabrivo::sheets
