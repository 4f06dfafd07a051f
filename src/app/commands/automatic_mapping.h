// The mapping a sheet gets without anyone opening its page: the one last
// confirmed for a sheet of its layout, else the recognition's proposal,
// which is trusted only when nothing in it is unsure. `tabrivo convert`
// (a job's "auto") and the workflow page's trust_sheet both decide by it,
// so what a batch run applies unseen is what the pages apply unseen.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "common/json.h"
#include "mapping/mapping_page.h"
#include "recognition/recognizer.h"

namespace tabrivo::app {

struct AutomaticMapping {
  enum class Source { Remembered, Recognised };
  Source source = Source::Recognised;
  // The complete mapping (batch::complete_mapping), remembered or proposed.
  Json mapping;
  // What must be seen before the mapping may be used, one Chinese line
  // each (recognition::unsettled_parts); always empty for a remembered one.
  std::vector<std::string> unsettled;
  // A recognised sheet holding only its header: nothing to convert.
  bool header_only = false;

  bool trusted() const { return unsettled.empty() && !header_only; }
};

// `head` holds the sheet's first rows as SheetGrid rows (at least as many as
// a remembered layout's header is looked for in), `sample` the head, width
// and, once read, tail the recognition looks at. `where` names the mapping
// in a complete_mapping message (the job file, or the sheet).
AutomaticMapping automatic_mapping(mapping::MappingPage page, std::string_view sheet_type,
                                   std::string_view balance_style, const recognition::SheetSample& sample,
                                   const Json& head, std::string_view where);

}  // namespace tabrivo::app
