// Compresses the parts of a package on several threads. A part is produced in
// independent pieces; each piece is rendered and deflated on its own, ending
// on a byte boundary with a sync flush, and the pieces of a part joined in
// order form one valid deflate stream (the way pigz splits its input). Memory
// stays at a few pieces of text per thread plus the compressed output.
//
// zlib rather than libdeflate: libdeflate only compresses whole buffers into
// a final stream, so pieces cannot be joined and a 145 MB sheet would have to
// be held as text; zlib's sync flush lets every core work on one part.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace tabrivo::generation::ooxml::detail {

// Appends the text of one piece to the (cleared) string.
using PieceRenderer = std::function<void(std::string&)>;

struct DeflatedPart {
  std::vector<std::string> chunks;  // raw deflate, to be written one after another
  std::uint32_t crc32 = 0;
  std::uint64_t size = 0;
  std::uint64_t compressed_size = 0;
};

// Renders and compresses every piece of every part; `threads` 0 means one per
// hardware thread. Rethrows the first exception a renderer threw.
std::vector<DeflatedPart> deflate_parts(const std::vector<std::vector<PieceRenderer>>& parts, int level,
                                        unsigned threads);

}  // namespace tabrivo::generation::ooxml::detail
