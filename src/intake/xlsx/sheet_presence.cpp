/*
 * Streams a worksheet part through the XML parser in pieces of 64 KiB and stops after the piece
 * that holds the first non-blank cell value or the end of sheetData. The handler's flags narrow
 * from sheetData to cell to value, so text elsewhere is ignored, and the read loop checks
 * finished() before each read.
 */
#include "intake/xlsx/sheet_presence.h"

#include <string_view>

#include "intake/xlsx/xml_part.h"

namespace tabrivo::intake::xlsx {
namespace {

constexpr std::size_t kPieceSize = std::size_t{64} << 10;

class PresenceHandler : public XmlHandler {
 public:
  void start(std::string_view name, const char**) override {
    if (name == "sheetData") {
      in_sheet_data_ = true;
    } else if (in_sheet_data_ && name == "c") {
      in_cell_ = true;
    } else if (in_cell_ && (name == "v" || name == "t")) {
      in_value_ = true;
    }
  }
  void end(std::string_view name) override {
    if (name == "sheetData") {
      in_sheet_data_ = false;
      finished_ = true;
    } else if (name == "c") {
      in_cell_ = false;
    } else if (name == "v" || name == "t") {
      in_value_ = false;
    }
  }
  void text(std::string_view data) override {
    if (!in_value_) return;
    // One call with visible text settles the answer; a value of white space alone leaves the
    // search running.
    if (data.find_first_not_of(" \t\r\n") != std::string_view::npos) found_ = finished_ = true;
  }

  bool found() const noexcept { return found_; }
  bool finished() const noexcept { return finished_; }

 private:
  bool in_sheet_data_ = false;
  bool in_cell_ = false;
  bool in_value_ = false;
  bool found_ = false;
  bool finished_ = false;
};

}  // namespace

bool sheet_part_holds_data(const zip::ZipArchive& archive, const std::string& part) {
  auto stream = archive.stream(part);
  if (!stream) throw zip::ZipError("missing part " + part);
  PresenceHandler handler;
  XmlPieceParser parser(handler, part);
  std::string piece(kPieceSize, '\0');
  while (!handler.finished()) {
    const std::size_t length = stream->read(piece.data(), piece.size());
    // The empty read at the end of the part is fed as well, flagged as the last piece, before the
    // loop ends.
    parser.feed(std::string_view(piece.data(), length), length == 0);
    if (length == 0) break;
  }
  return handler.found();
}

}  // namespace tabrivo::intake::xlsx
