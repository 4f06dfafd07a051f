/*
 * Inflates a worksheet part on a second thread and scans it on the calling thread, with a short
 * bounded queue between them. Blocks travel from spare_block() through push() and pop() and come
 * back by recycle(). The scanning side gathers them in `pending`, feeds the scanner up to the last
 * row start and keeps the rest for the next round. An error on either side ends up on the calling
 * thread. On both ways out the queue is cancelled first and the thread joined next, because the
 * thread uses the queue and the stream by reference.
 */
#include "intake/xlsx/sheet_pipeline.h"

#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>

#include "intake/workbook.h"
#include "intake/xlsx/sheet_scanner.h"

namespace tabrivo::intake::xlsx {
namespace {

constexpr std::size_t kBlockSize = std::size_t{1} << 20;
// With blocks of 1 MiB, at most 4 MiB of inflated text waits for the scanner.
constexpr std::size_t kBlocksInFlight = 4;
// Sheet XML takes about this many bytes per cell; sizes the cell list once,
// but never beyond what a large journal needs, as the declared size is the
// file's claim, not a fact.
constexpr std::uint64_t kBytesPerCellEstimate = 40;
// A declared size of 400,000,000 bytes would suggest 10,000,000 cells; the cap makes that
// 8,388,608.
constexpr std::uint64_t kMaxReservedCells = std::uint64_t{1} << 23;

// Blocks handed from the inflating thread to the scanning thread.
class BlockQueue {
 public:
  void push(std::string block) {
    std::unique_lock lock(mutex_);
    // Cancelling must end this wait too: a scanner that has stopped pops nothing more, and joining
    // a thread stuck on a full queue would hang.
    space_.wait(lock, [&] { return blocks_.size() < kBlocksInFlight || cancelled_; });
    if (cancelled_) return;
    blocks_.push_back(std::move(block));
    ready_.notify_one();
  }
  // Blocks pushed before a failure are still handed out, since pop() looks at the failure only
  // once the queue is empty.
  void close(std::exception_ptr failure) {
    const std::lock_guard lock(mutex_);
    closed_ = true;
    failure_ = std::move(failure);
    ready_.notify_one();
  }
  void cancel() {
    const std::lock_guard lock(mutex_);
    cancelled_ = true;
    space_.notify_one();
  }
  bool cancelled() {
    const std::lock_guard lock(mutex_);
    return cancelled_;
  }
  // Blocks already scanned go back to the inflating thread, so the same few
  // buffers carry the whole sheet.
  void recycle(std::string block) {
    const std::lock_guard lock(mutex_);
    if (spare_.size() < kBlocksInFlight) spare_.push_back(std::move(block));
  }
  std::string spare_block() {
    const std::lock_guard lock(mutex_);
    if (spare_.empty()) return std::string(kBlockSize, '\0');
    std::string block = std::move(spare_.back());
    spare_.pop_back();
    // The block was shortened to the length last read, so it is brought back to full size before
    // the next read.
    block.resize(kBlockSize);
    return block;
  }

  // False at the end; rethrows the inflating thread's failure.
  bool pop(std::string& block) {
    std::unique_lock lock(mutex_);
    ready_.wait(lock, [&] { return !blocks_.empty() || closed_; });
    if (blocks_.empty()) {
      if (failure_) std::rethrow_exception(failure_);
      return false;
    }
    block = std::move(blocks_.front());
    blocks_.pop_front();
    space_.notify_one();
    return true;
  }

 private:
  std::mutex mutex_;
  std::condition_variable ready_;
  std::condition_variable space_;
  std::deque<std::string> blocks_;
  std::vector<std::string> spare_;
  bool closed_ = false;
  bool cancelled_ = false;
  std::exception_ptr failure_;
};

}  // namespace

SheetCells scan_sheet_part(const zip::ZipArchive& archive, const std::string& part,
                           SharedStrings shared_strings, const std::vector<CellKind>& style_kinds,
                           RowSink* sink) {
  auto stream = archive.stream(part);
  if (!stream) throw SheetReadError("missing part " + part);
  SheetScanner scanner(std::move(shared_strings), style_kinds,
                       static_cast<std::size_t>(std::min<std::uint64_t>(archive.declared_size(part) / kBytesPerCellEstimate,
                                                                        kMaxReservedCells)));
  RowHandover handover(sink);
  const auto feed = [&](std::string_view piece) { handover.add([&] { scanner.feed(piece); }, scanner.cells()); };
  BlockQueue queue;
  std::thread inflating([&queue, &stream] {
    try {
      while (!queue.cancelled()) {
        std::string block = queue.spare_block();
        const std::size_t length = stream->read(block.data(), block.size());
        if (length == 0) break;
        block.resize(length);
        queue.push(std::move(block));
      }
      queue.close(nullptr);
    } catch (...) {
      queue.close(std::current_exception());
    }
  });

  try {
    std::string pending;
    pending.reserve(2 * kBlockSize);
    std::string block;
    while (!scanner.done() && queue.pop(block)) {
      // Only new text is searched, plus a short overlap. If 1000 pending bytes end in "<ro", the
      // search restarts at 936 and finds that tag once the next block brings "w".
      const std::size_t searched_from = pending.size() > kRowStartOverlap ? pending.size() - kRowStartOverlap : 0;
      pending += block;
      queue.recycle(std::move(block));
      block = std::string();
      const std::size_t cut = row_start_cut(pending, searched_from);
      // A cut at 0 means no complete row lies before the last row start, so the text is kept until
      // more arrives.
      if (cut != std::string_view::npos && cut > 0) {
        feed(std::string_view(pending).substr(0, cut));
        pending.erase(0, cut);
      } else if (pending.size() > kMaxBytesWithoutRowStart) {
        throw SheetReadError(part + ": no row boundary in " + std::to_string(pending.size()) + " bytes of sheet XML",
                             FailureCause::TooLarge);
      }
    }
    // The last row has no row start after it, so it is still pending here together with the
    // closing tags.
    if (!scanner.done()) feed(pending);
  } catch (...) {
    // Cancel before join, or the join could wait on a blocked push(). Leaving without the join
    // would end the process, as a joinable std::thread must not be destroyed.
    queue.cancel();
    inflating.join();
    throw;
  }
  queue.cancel();
  inflating.join();
  handover.end();
  return scanner.finish();
}

}  // namespace tabrivo::intake::xlsx
