#include "app/commands/automatic_mapping.h"

#include "batch/job_file.h"
#include "recognition/recognized_mapping.h"
#include "templates/layout_memory.h"

namespace tabrivo::app {

AutomaticMapping automatic_mapping(mapping::MappingPage page, std::string_view sheet_type,
                                   std::string_view balance_style, const recognition::SheetSample& sample,
                                   const Json& head, std::string_view where) {
  const auto found = recognition::recognize(page, balance_style, sample);
  AutomaticMapping result;
  // A sheet without data rows is named and skipped, whatever mapping its
  // header would get: converting it would only add an empty table.
  result.header_only = found.header_only;
  if (found.header_only) return result;
  if (auto remembered = templates::find_remembered_mapping(sheet_type, balance_style, head, sample.columns)) {
    // A remembered mapping carries no year: the sheet's own dates give it, as on the page.
    if (found.year) remembered->mapping["year"] = *found.year;
    result.source = AutomaticMapping::Source::Remembered;
    result.mapping = batch::complete_mapping(remembered->mapping, where, "auto");
    return result;
  }
  result.mapping = batch::complete_mapping(recognition::recognized_mapping(found, page), where, "auto");
  result.unsettled = recognition::unsettled_parts(found, page, balance_style);
  return result;
}

}  // namespace tabrivo::app
