// What the recognition looks at in a sheet the cache holds: its head, its
// width and, once the read is complete, its tail. recognize_sheet and
// trust_sheet read it the same way.
#pragma once

#include "recognition/recognizer.h"
#include "sheets/cached_sheet.h"

namespace tabrivo::app {

struct CachedSample {
  recognition::SheetSample sample;
  bool complete = false;  // the read was complete: the tail is in the sample
};

CachedSample sample_of(const sheets::CachedSheet& sheet);

}  // namespace tabrivo::app
