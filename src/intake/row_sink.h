// Whoever wants a sheet's rows while a reader is still reading them (a page
// shows the head of a large journal long before its last row is read).
// A reader that can hands its cells over piece by piece; the others read
// the whole sheet first, as without a sink.
#pragma once

#include <exception>
#include <mutex>

#include "intake/cell.h"

namespace tabrivo::intake {

class RowSink {
 public:
  virtual ~RowSink() = default;

  // Held by the reader while it adds cells, so that other threads may read
  // the cells handed to rows_read under it.
  virtual std::unique_lock<std::mutex> hold_cells() = 0;
  // Once, before the first rows: whether the workbook's date serials count
  // from 1904.
  virtual void begins(bool date1904) = 0;
  // On the reading thread, without the lock, after each piece: the cells
  // read so far, every row in them complete. They stay valid, and change
  // only under hold_cells(), until reading_ends().
  virtual void rows_read(const SheetCells& so_far) = 0;
  // The cells handed to rows_read are about to move or go (the read ended
  // or failed); takes the lock itself.
  virtual void reading_ends() = 0;
  // False once nobody wants the sheet any more: the reader stops by
  // throwing ReadCancelled.
  virtual bool wanted() const = 0;
};

// A read stopped because its sink no longer wanted the rows; no failure of
// the file, so nothing to tell the user.
class ReadCancelled : public std::exception {
 public:
  const char* what() const noexcept override { return "sheet read cancelled"; }
};

// A reader's side of a sink (or of none): each piece of cells is added under
// the sink's lock and then handed over; the sink lets go of the cells when
// the read ends or fails (the destructor), before they move.
class RowHandover {
 public:
  explicit RowHandover(RowSink* sink) : sink_(sink) {}
  RowHandover(const RowHandover&) = delete;
  RowHandover& operator=(const RowHandover&) = delete;
  ~RowHandover() { end(); }

  // `add_cells` adds whole rows to `cells`. Throws ReadCancelled once the
  // sink no longer wants them.
  template <typename AddCells>
  void add(AddCells&& add_cells, const SheetCells& cells) {
    if (sink_ == nullptr) {
      add_cells();
      return;
    }
    if (!sink_->wanted()) throw ReadCancelled();
    {
      const auto hold = sink_->hold_cells();
      add_cells();
    }
    handed_ = true;
    sink_->rows_read(cells);
  }

  void end() {
    if (!handed_) return;
    handed_ = false;
    sink_->reading_ends();
  }

 private:
  RowSink* sink_;
  bool handed_ = false;
};

}  // namespace tabrivo::intake
