#include "sheets/cached_sheet.h"

#include "common/display_error.h"

namespace tabrivo::sheets {

CachedSheet::CachedSheet(std::string handle, std::string path, std::string sheet)
    : handle_(std::move(handle)), path_(std::move(path)), sheet_(std::move(sheet)) {}

void CachedSheet::complete(intake::ReadSheet read) {
  {
    std::lock_guard lock(mutex_);
    if (closed_message_) return;
    read_ = std::move(read);
  }
  ready_.notify_all();
}

void CachedSheet::close(std::string message) {
  std::optional<intake::ReadSheet> dropped;
  {
    std::lock_guard lock(mutex_);
    if (closed_message_) return;
    closed_message_ = std::move(message);
    dropped.swap(read_);
  }
  ready_.notify_all();
  // `dropped` frees the cells here, outside the lock.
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
  if (!read_) return {};
  return {read_->layout.row_count, read_->layout.column_count, true};
}

CachedSheet::Window CachedSheet::window(std::size_t first, std::size_t count) const {
  std::lock_guard lock(mutex_);
  throw_if_closed();
  Window window{"[", progress_locked()};
  if (read_ && first < read_->layout.row_count) {
    const std::size_t end = first + std::min(count, read_->layout.row_count - first);
    intake::append_grid_rows(window.rows_json, read_->cells, read_->layout, read_->date1904, first, end);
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
      if (text.capacity() > 15) bytes += text.capacity() + 1;
    }
  };
  add_texts(cells.texts);
  if (cells.shared) add_texts(*cells.shared);
  return bytes;
}

}  // namespace tabrivo::sheets
