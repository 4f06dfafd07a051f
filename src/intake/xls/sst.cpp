/*
 * Decodes the shared string table into trimmed strings, in table order, refusing a declared count
 * above kMaxSharedStrings before it reads the first string.
 */
#include "intake/xls/sst.h"

#include "common/text.h"
#include "intake/cell.h"

namespace tabrivo::intake::xls {

std::vector<std::string> read_sst(const Record& record, std::string_view byte_charset) {
  RecordReader reader(record, byte_charset);
  reader.u32();  // total references, unused
  const std::uint32_t unique = reader.u32();
  std::size_t bytes = 0;
  for (const auto& part : record.parts) bytes += part.size();
  std::vector<std::string> strings;
  // Every string takes at least three bytes, which bounds a lying count.
  strings.reserve(std::min<std::size_t>(unique, bytes / 3));
  if (unique > kMaxSharedStrings) {
    throw WorkbookOpenError("more than " + std::to_string(kMaxSharedStrings) + " shared strings",
                            FailureCause::TooManyStrings);
  }
  for (std::uint32_t idx = 0; idx < unique; ++idx) {
    // Empty and repeated strings keep their own slot, because cells refer to a string by its
    // position.
    strings.emplace_back(common::trim_white_space(reader.unicode_string()));
  }
  return strings;
}

}  // namespace tabrivo::intake::xls
