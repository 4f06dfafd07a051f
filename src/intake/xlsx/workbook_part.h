// The workbook part and the relationships that lead to it and from it.
//
// Reads: _rels/.rels (officeDocument target, default xl/workbook.xml);
// the workbook part: <workbookPr date1904>, <sheets><sheet name r:id>;
// its relationships: worksheet targets, sharedStrings, styles.
#pragma once

#include <string>
#include <vector>

#include "zip/zip_archive.h"

namespace tabrivo::intake::xlsx {

struct SheetEntry {
  std::string name;
  std::string part;  // package part name of the sheet XML; empty when unresolved
};

struct WorkbookInfo {
  std::vector<SheetEntry> sheets;  // in workbook order
  bool date1904 = false;
  std::string shared_strings_part;  // empty when the package has none
  std::string styles_part;
};

// Throws zip::ZipError or XmlError when the workbook part is missing or corrupt.
WorkbookInfo read_workbook_info(const zip::ZipArchive& archive);

namespace detail {
// The part a relationship target names, seen from the part `source`.
std::string resolve_target(std::string_view source, std::string_view target);
}  // namespace detail

}  // namespace tabrivo::intake::xlsx
