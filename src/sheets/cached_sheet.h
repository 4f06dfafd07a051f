// One sheet held for a mapping page: handed out in windows of rows while it
// is still being read and after, and on confirmation whole to the cleaning.
// The reader fills it on its worker (as the row sink of the read); pages'
// calls read it from other threads.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "intake/row_sink.h"
#include "intake/sheet_grid.h"
#include "intake/sheet_reader.h"

namespace tabrivo::sheets {

struct SheetProgress {
  std::size_t rows = 0;     // rows that can be asked for
  std::size_t columns = 0;  // every row is padded to this many cells
  bool complete = false;
  // Where row 0 and column 0 of the grid are in the sheet: a row read
  // later can still move them (a cell left of all before it).
  std::uint32_t first_row = 0;
  std::uint32_t first_column = 0;
};

// The most cells one window of rows holds.
inline constexpr std::size_t kMostWindowCells = 250'000;

// How many rows `columns` wide one window holds: at least one, so any row
// can be asked for.
std::size_t rows_per_window(std::size_t columns) noexcept;

class CachedSheet : public intake::RowSink {
 public:
  CachedSheet(std::string handle, std::string path, std::string sheet);

  const std::string& handle() const noexcept { return handle_; }
  const std::string& path() const noexcept { return path_; }
  const std::string& sheet() const noexcept { return sheet_; }

  // The row sink of the read: rows read so far are served as they come,
  // as long as the sheet lists its rows in order and stays within the
  // grid limits (otherwise only once complete).
  std::unique_lock<std::mutex> hold_cells() override;
  void begins(bool date1904) override;
  void rows_read(const intake::SheetCells& so_far) override;
  void reading_ends() override;
  bool wanted() const override { return !closed(); }

  // The read sheet, all of it; wakes everyone waiting for it.
  void complete(intake::ReadSheet read);
  // The read failed or the handle was let go: every wait and every later
  // read of rows throws DisplayError with `message`.
  void close(std::string message);
  bool closed() const;

  SheetProgress progress() const;

  struct Window {
    std::string rows_json;  // a SheetGrid JSON array: "[[...],...]"
    SheetProgress progress;
  };
  // Rows [first, first + count) of those read so far, and how far the read
  // is. Fewer at the end, and never more than kMostWindowCells cells (at
  // least one row), so a sheet thousands of columns wide does not make a
  // reply of hundreds of MB. Throws DisplayError once closed.
  Window window(std::size_t first, std::size_t count) const;

  // Waits until the sheet is complete (or closed: throws DisplayError), then
  // calls `use` with the whole sheet while no one can release its content.
  template <typename Use>
  auto with_complete(Use&& use) const {
    std::unique_lock lock(mutex_);
    ready_.wait(lock, [this] { return read_ != nullptr || closed_message_.has_value(); });
    throw_if_closed();
    return use(*read_);
  }

  // Waits as with_complete does, then shares the whole sheet: it stays
  // valid while held, even once the handle is let go.
  std::shared_ptr<const intake::ReadSheet> complete_sheet() const {
    return with_complete([this](const intake::ReadSheet&) { return read_; });
  }

  // What the held cells cost, estimated from their containers.
  std::size_t bytes() const;

 private:
  // The reader's cells while it reads, and the layout of those read so far.
  struct Reading {
    const intake::SheetCells* cells = nullptr;
    bool date1904 = false;
    intake::GridLayout layout;
    std::size_t rows_final = 0;  // row starts whose segments can no longer grow
    bool has_tail = false;       // the last segment is of the row still open
    std::size_t cells_seen = 0;
    std::uint32_t last_column = 0;
    bool servable = true;
  };

  void throw_if_closed() const;
  SheetProgress progress_locked() const;

  const std::string handle_;
  const std::string path_;
  const std::string sheet_;

  mutable std::mutex mutex_;
  mutable std::condition_variable ready_;
  Reading reading_;
  std::shared_ptr<const intake::ReadSheet> read_;
  std::optional<std::string> closed_message_;
};

// The estimated bytes of a read sheet in memory.
std::size_t sheet_bytes(const intake::ReadSheet& read);

}  // namespace tabrivo::sheets
