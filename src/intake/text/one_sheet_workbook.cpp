/*
 * Presents a file's raw bytes and a parse function as a workbook of one sheet. Opening parses
 * nothing: the bytes stay in the object, and each matching read runs the parser over them again,
 * so two reads cost two parses.
 */
#include "intake/text/one_sheet_workbook.h"

namespace tabrivo::intake::text {
namespace {

class OneSheetWorkbook : public Workbook {
 public:
  // An empty sheet name becomes "Sheet1", so names_ has one entry from the start and
  // names_.front() is valid in the reads.
  OneSheetWorkbook(std::vector<std::uint8_t> bytes, std::string_view sheet_name, SheetParser parse)
      : bytes_(std::move(bytes)), names_{std::string(sheet_name.empty() ? "Sheet1" : sheet_name)},
        parse_(std::move(parse)) {}

  const std::vector<std::string>& sheet_names() const noexcept override { return names_; }
  bool date1904() const noexcept override { return false; }

  std::optional<SheetCells> read_sheet(std::string_view name) override { return read(name, nullptr); }
  std::optional<SheetCells> read_sheet_to(std::string_view name, RowSink& sink) override {
    // The sink hears begins before the parser can send it rows, and only for the right name; an
    // unknown name leaves it untouched.
    if (name == names_.front()) sink.begins(false);
    return read(name, &sink);
  }
  // The one sheet is listed whether or not it holds data; parsing it to
  // know would cost the scan a whole read.
  bool holds_data(std::size_t) override { return true; }

 private:
  std::optional<SheetCells> read(std::string_view name, RowSink* sink) {
    if (name != names_.front()) return std::nullopt;
    return parse_(std::string_view(reinterpret_cast<const char*>(bytes_.data()), bytes_.size()), sink);
  }

  std::vector<std::uint8_t> bytes_;
  std::vector<std::string> names_;
  SheetParser parse_;
};

}  // namespace

std::unique_ptr<Workbook> one_sheet_workbook(std::vector<std::uint8_t> bytes, std::string_view sheet_name,
                                             SheetParser parse) {
  return std::make_unique<OneSheetWorkbook>(std::move(bytes), sheet_name, std::move(parse));
}

}  // namespace tabrivo::intake::text
