/*
 * Builds the recognition's sample of a cached sheet: the head rows and the column count at once,
 * the tail only when the read is complete, because where the sheet ends is not known before.
 */
#include "app/commands/sheet_sample.h"

#include <algorithm>

#include "common/json_document.h"
#include "recognition/recognized_mapping.h"

namespace tabrivo::app {
namespace {

std::vector<steps::Row> window_rows(const sheets::CachedSheet& sheet, std::size_t first, std::size_t count,
                                    sheets::SheetProgress& progress) {
  const auto window = sheet.window(first, count);
  progress = window.progress;
  const auto document = common::JsonDocument::parse(window.rows_json);
  return recognition::grid_rows(document->root().get_array().value_unsafe(), 0, count);
}

}  // namespace

CachedSample sample_of(const sheets::CachedSheet& sheet) {
  CachedSample result;
  sheets::SheetProgress progress;
  result.sample.head = window_rows(sheet, 0, recognition::kHeadRows, progress);
  result.sample.columns = progress.columns;
  result.complete = progress.complete;
  if (progress.complete) {
    recognition::SheetTail tail;
    // With fewer rows than kTailRows the subtraction gives 0, so the tail covers the whole sheet
    // and overlaps the head.
    tail.first = progress.rows - std::min(progress.rows, recognition::kTailRows);
    tail.rows = window_rows(sheet, tail.first, progress.rows - tail.first, progress);
    result.sample.tail = std::move(tail);
  }
  return result;
}

}  // namespace tabrivo::app
