/*
 * Collects the shared strings of an xlsx part from XML events: each si element clears a buffer,
 * its t elements fill it, and its end stores one decoded, trimmed string. Text inside rPh is left
 * out.
 */
#include "intake/xlsx/shared_strings.h"

#include "intake/cell.h"
#include "common/text.h"
#include "intake/xlsx/xml_part.h"
#include "intake/xlsx/xml_text.h"

namespace tabrivo::intake::xlsx {
namespace {

class SharedStringsHandler : public XmlHandler {
 public:
  explicit SharedStringsHandler(std::vector<std::string>& out) : out_(out) {}

  void start(std::string_view name, const char** attributes) override {
    if (name == "sst") {
      // A hint only; capped so a lying count cannot reserve gigabytes.
      const std::string_view unique = attribute(attributes, "uniqueCount");
      std::size_t count = 0;
      for (const char c : unique) {
        // Stopping above 10,000,000 keeps the product from overflowing: 99999999999 stops at
        // 99,999,999, and the reserve is then capped at 1,000,000.
        if (c < '0' || c > '9' || count > 10'000'000) break;
        count = count * 10 + static_cast<std::size_t>(c - '0');
      }
      out_.reserve(std::min<std::size_t>(count, 1'000'000));
    } else if (name == "si") {
      current_.clear();
    } else if (name == "rPh") {
      ++phonetic_depth_;
    } else if (name == "t" && phonetic_depth_ == 0) {
      in_text_ = true;
    }
  }

  void end(std::string_view name) override {
    if (name == "si") {
      if (out_.size() >= kMaxSharedStrings) {
        throw WorkbookOpenError("more than " + std::to_string(kMaxSharedStrings) + " shared strings",
                                FailureCause::TooManyStrings);
      }
      // An si without text still adds an empty string, which keeps later positions right. Decoding
      // precedes trimming, so white space written as an escape is trimmed too.
      out_.emplace_back(common::trim_white_space(decode_escaped_characters(std::move(current_))));
      current_.clear();
    } else if (name == "rPh") {
      if (phonetic_depth_ > 0) --phonetic_depth_;
    } else if (name == "t") {
      in_text_ = false;
    }
  }

  void text(std::string_view data) override {
    // Appending joins the t elements of one si, and text delivered in pieces: "Hel" and "lo"
    // become "Hello".
    if (in_text_) current_.append(data);
  }

 private:
  // The caller's vector, filled in place; it must outlive the handler.
  std::vector<std::string>& out_;
  std::string current_;
  int phonetic_depth_ = 0;
  bool in_text_ = false;
};

}  // namespace

std::vector<std::string> read_shared_strings(std::string_view xml) {
  std::vector<std::string> strings;
  SharedStringsHandler handler(strings);
  parse_xml_part(xml, handler, "sharedStrings");
  return strings;
}

}  // namespace tabrivo::intake::xlsx
