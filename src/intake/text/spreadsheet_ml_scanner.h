// The worksheets of a SpreadsheetML 2003 document, read by a specialised
// scanner rather than a general XML parser: these exports are the bulkiest
// format accounting systems write (about 1.5 times the XML of the same sheet
// in a package), and a general parser spent more time on them than our
// whole .xlsx read.
//
// Reads <Worksheet Name><Table><Row Index><Cell Index MergeAcross><Data Type>
// with the text of rich-text children (<Font>, <B>...) joined, names with any
// namespace prefix. It still refuses what an XML parser refuses in them, so
// a damaged export is never read as a smaller one: tags that do not nest,
// a document cut short, undefined entities, bytes that are not UTF-8 or
// characters XML forbids, and (as for every part we read) a DOCTYPE.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "intake/cell.h"

namespace tabrivo::intake::text {

class SpreadsheetMlScanner {
 public:
  // `names_only` keeps no cells and notes for each worksheet only whether a
  // Data element holds text other than white space (a folder listing).
  explicit SpreadsheetMlScanner(bool names_only);
  ~SpreadsheetMlScanner();
  SpreadsheetMlScanner(const SpreadsheetMlScanner&) = delete;
  SpreadsheetMlScanner& operator=(const SpreadsheetMlScanner&) = delete;

  // Each piece must end where a Row element starts (xlsx::row_start_cut) or
  // at the end of the document, so no tag or cell is cut. Throws
  // SheetReadError when the document is damaged.
  void feed(std::string_view piece);
  // After the last piece; throws SheetReadError when the document is cut short.
  void finish();

  std::vector<std::string>& names();
  std::vector<SheetCells>& sheets();      // empty cells when names_only
  std::vector<bool>& holds_data();       // filled only when names_only

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace tabrivo::intake::text
