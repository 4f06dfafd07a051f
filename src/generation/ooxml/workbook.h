// An .xlsx workbook as an ordered list of Worksheets, read from a package or
// created empty, and saved as a package.
//
// What is kept when a workbook is read: sheet names and order, cells (values,
// formulas without their cached results, cell formats), column ranges and
// their formats, row heights and row formats, comments, auto-filter, data
// validations, sheet protection, views, page setup, sheet-local defined names
// (the hidden "_xlnm._FilterDatabase" among them), workbook-level defined
// names and the theme (links to other workbooks are not read). Not kept: charts, images and other drawings, tables,
// pivot tables, macros, named cell styles, rich text inside cells (cells keep
// their plain text) and document properties.
//
// Thread rules: a Workbook is not synchronised; use one from one thread at a
// time. Copying a Workbook is cheap: the copy shares its sheets with the
// original until either side asks for a sheet to change (copy on write), so a
// copy may be handed to another thread and saved there while this thread goes
// on filling other sheets of the original.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "generation/ooxml/external_link.h"
#include "generation/ooxml/worksheet.h"

namespace tabrivo::generation::ooxml {

class Workbook;
namespace detail {
class PackageWriter;
struct WorkbookAccess {
  static void set_globals(Workbook& workbook, std::vector<LocalName> names, std::shared_ptr<const std::string> theme);
};
}  // namespace detail

struct SaveOptions {
  // zlib level. Measured on voucher sheets against libxlsxwriter's output
  // (zlib 6): level 1 gives 1.35x its size, 3 gives 1.16x, 4 1.10x, 5 1.05x;
  // 5 keeps files as small as the usual writers' while all cores compress.
  int compression_level = 5;
  // Threads for rendering and compressing; 0 means one per hardware thread.
  unsigned threads = 0;
};

class Workbook {
 public:
  // A workbook with no sheets (saving it throws until a sheet is appended).
  Workbook();

  // Throw common::DisplayError with kReadFailedText (the cause in detail())
  // when the package cannot be read.
  static Workbook read(std::span<const std::uint8_t> bytes);
  static Workbook read_file(const std::filesystem::path& path);

  std::vector<std::string> sheet_names() const;
  std::size_t sheet_count() const { return sheets_.size(); }
  bool has_sheet(std::string_view name) const;

  // The sheet to change in place. Throws std::out_of_range for an unknown name.
  Worksheet& sheet(std::string_view name);
  const Worksheet& sheet(std::string_view name) const;
  // A copy with everything the sheet carries (cells, formats, comments,
  // filter, validations, protection, the hidden filter name), not attached
  // to any workbook. Throws std::out_of_range for an unknown name.
  Worksheet copy_sheet(std::string_view name) const;
  // Renames a sheet of this workbook (see Worksheet::rename). Throws
  // std::invalid_argument when another sheet already has the new name.
  void rename_sheet(std::string_view name, std::string new_name);
  // Throws std::out_of_range for an unknown name.
  void remove_sheet(std::string_view name);
  void remove_all_sheets();
  // Appends at the end. Throws std::invalid_argument when the name is taken
  // (compared as Excel does, ignoring ASCII case).
  void append_sheet(Worksheet sheet);

  // Links another workbook; formulas name it as [n], n being the returned
  // number (1 for the first link). Links stay when sheets are removed.
  std::size_t add_external_book(std::shared_ptr<const ExternalBook> book);
  std::size_t external_book_count() const { return external_books_.size(); }

  // Writes the package to `path`. The first sheet is saved as the selected
  // and active one. The file is written under a temporary name beside `path`
  // and renamed over it only when complete, so `path` either keeps its old
  // content or holds the whole new workbook; the temporary file is removed on
  // failure. Throws common::DisplayError with kSaveFailedText (the cause in
  // detail()) on any failure, including a workbook without sheets. Only a
  // save that returned counts as done.
  void save(const std::filesystem::path& path, const SaveOptions& options = {}) const;
  // The package as bytes; same rules.
  std::string save_to_bytes(const SaveOptions& options = {}) const;

 private:
  friend struct detail::WorkbookAccess;
  friend class detail::PackageWriter;
  std::size_t index_of(std::string_view name) const;

  std::vector<std::shared_ptr<Worksheet>> sheets_;
  std::vector<LocalName> global_names_;  // defined names without a sheet
  std::shared_ptr<const std::string> theme_;
  std::vector<std::shared_ptr<const ExternalBook>> external_books_;
};

}  // namespace tabrivo::generation::ooxml
