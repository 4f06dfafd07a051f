/*
 * Renders and deflates pieces on a pool of threads, then works out the totals of each part.
 * Workers draw jobs from a shared atomic counter and store each result in a slot reserved for that
 * piece, so the output order does not depend on timing. Checksums and sizes are combined only
 * after all threads have joined. The first exception stops the drawing of new jobs and is rethrown
 * to the caller.
 */
#include "generation/ooxml/parallel_deflate.h"

#include <libdeflate.h>
#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace tabrivo::generation::ooxml::detail {

namespace {

// Owns one zlib state and one output buffer, both reused from piece to piece by a single worker.
// It cannot be copied, since two owners would each call deflateEnd on the same state.
class RawDeflater {
 public:
  explicit RawDeflater(int level) {
    // Negative window bits select raw deflate without a zlib header or trailer, which joined
    // pieces could not contain.
    if (deflateInit2(&stream_, level, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
      throw std::runtime_error("deflateInit2 failed");
  }
  RawDeflater(const RawDeflater&) = delete;
  RawDeflater& operator=(const RawDeflater&) = delete;
  ~RawDeflater() { deflateEnd(&stream_); }

  // Compresses `input` as a continuation piece (sync flush) or the last one.
  std::string compress(const std::string& input, bool last) {
    // Drops the history of the previous piece, so no piece refers back to text that another thread
    // may have compressed.
    deflateReset(&stream_);
    std::string& out = buffer_;
    out.resize(deflateBound(&stream_, static_cast<uLong>(input.size())) + 64);
    stream_.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(input.data()));
    stream_.avail_in = static_cast<uInt>(input.size());
    std::size_t produced = 0;
    // Only the last piece may carry the final block; a decoder would stop there and ignore
    // whatever followed.
    const int flush = last ? Z_FINISH : Z_SYNC_FLUSH;
    while (true) {
      if (produced == out.size()) out.resize(out.size() * 2);
      stream_.next_out = reinterpret_cast<Bytef*>(out.data() + produced);
      stream_.avail_out = static_cast<uInt>(out.size() - produced);
      const int result = deflate(&stream_, flush);
      produced = out.size() - stream_.avail_out;
      if (result == Z_STREAM_END) break;
      if (result != Z_OK && result != Z_BUF_ERROR) throw std::runtime_error("deflate failed");
      // Consumed input alone is not enough, as zlib may still hold output. Space left over shows
      // that the flush is complete.
      if (!last && stream_.avail_in == 0 && stream_.avail_out != 0) break;
    }
    // A copy of the exact size: the pieces are kept until the file is written.
    return std::string(out.data(), produced);
  }

 private:
  z_stream stream_{};
  std::string buffer_;
};

}  // namespace

std::vector<DeflatedPart> deflate_parts(const std::vector<std::vector<PieceRenderer>>& parts, int level,
                                        unsigned threads) {
  struct Job {
    std::size_t part;
    std::size_t piece;
  };
  std::vector<Job> jobs;
  std::vector<DeflatedPart> out(parts.size());
  std::vector<std::vector<std::uint32_t>> crcs(parts.size());
  std::vector<std::vector<std::uint64_t>> sizes(parts.size());
  for (std::size_t part = 0; part < parts.size(); ++part) {
    if (parts[part].empty()) throw std::invalid_argument("a part needs at least one piece");
    // All slots exist before the threads start, so workers write to separate elements without a
    // lock and no vector reallocates under them.
    out[part].chunks.resize(parts[part].size());
    crcs[part].resize(parts[part].size());
    sizes[part].resize(parts[part].size());
    for (std::size_t piece = 0; piece < parts[part].size(); ++piece) jobs.push_back({part, piece});
  }
  // hardware_concurrency may return 0 when the count is unknown.
  if (threads == 0) threads = std::max(1U, std::thread::hardware_concurrency());
  threads = static_cast<unsigned>(std::min<std::size_t>(threads, jobs.size()));

  std::atomic<std::size_t> next{0};
  std::atomic<bool> failed{false};
  std::exception_ptr error;
  std::mutex error_mutex;
  auto work = [&] {
    try {
      RawDeflater deflater(level);
      std::string text;
      // The atomic increment hands each job index to one worker. After a failure the others finish
      // their current piece and then stop.
      for (std::size_t job = next++; job < jobs.size() && !failed; job = next++) {
        const auto [part, piece] = jobs[job];
        text.clear();
        parts[part][piece](text);
        // Taken over the uncompressed text, as is the size, since both describe the part before
        // compression.
        crcs[part][piece] = static_cast<std::uint32_t>(libdeflate_crc32(0, text.data(), text.size()));
        sizes[part][piece] = text.size();
        out[part].chunks[piece] = deflater.compress(text, piece + 1 == parts[part].size());
      }
    } catch (...) {
      // An exception leaving a thread function would end the process, so it is kept here, and only
      // the first one.
      const std::lock_guard lock(error_mutex);
      if (!error) error = std::current_exception();
      failed = true;
    }
  };
  std::vector<std::thread> pool;
  // Starts at 1 because the calling thread works as well: 4 threads means 3 in the pool.
  for (unsigned idx = 1; idx < threads; ++idx) pool.emplace_back(work);
  work();
  for (auto& thread : pool) thread.join();
  if (error) std::rethrow_exception(error);

  for (std::size_t part = 0; part < parts.size(); ++part) {
    DeflatedPart& result = out[part];
    result.crc32 = crcs[part][0];
    result.size = sizes[part][0];
    for (std::size_t piece = 1; piece < crcs[part].size(); ++piece) {
      // Joins two checksums without the text; it needs the length of the second piece, which is
      // why sizes are kept per piece.
      result.crc32 = static_cast<std::uint32_t>(
          crc32_combine(result.crc32, crcs[part][piece], static_cast<z_off_t>(sizes[part][piece])));
      result.size += sizes[part][piece];
    }
    for (const auto& chunk : result.chunks) result.compressed_size += chunk.size();
  }
  return out;
}

}  // namespace tabrivo::generation::ooxml::detail
