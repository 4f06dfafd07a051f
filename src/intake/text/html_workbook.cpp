#include "intake/text/html_workbook.h"

#include <libxml/HTMLparser.h>
#include <libxml/parser.h>
#include <libxml/parserInternals.h>
#include <libxml/xmlIO.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>

#include "intake/text/encoding.h"
#include "intake/text/one_sheet_workbook.h"
#include "intake/text/text_cells.h"

namespace tabrivo::intake::text {
namespace {

constexpr std::size_t kCharsetSearched = 4096;

std::string lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

// The charset a <meta> tag names near the top of the page, lower-cased, or empty.
std::string meta_charset(std::string_view bytes) {
  const std::string head = lower(bytes.substr(0, std::min(bytes.size(), kCharsetSearched)));
  const auto key = head.find("charset=");
  if (key == std::string::npos) return {};
  std::size_t pos = key + 8;
  while (pos < head.size() && (head[pos] == '"' || head[pos] == '\'' || head[pos] == ' ')) ++pos;
  const std::size_t start = pos;
  while (pos < head.size() && (std::isalnum(static_cast<unsigned char>(head[pos])) != 0 || head[pos] == '-' ||
                               head[pos] == '_')) {
    ++pos;
  }
  return head.substr(start, pos - start);
}

// The page as UTF-8: the bytes themselves when they are, else converted into `storage`.
std::string_view page_as_utf8(std::string_view bytes, std::string& storage) {
  const std::string charset = meta_charset(bytes);
  if (charset.empty() || charset == "utf-8" || charset == "utf8") return utf8_view_or_gb18030(bytes, storage);
  return storage = to_utf8(bytes, charset);
}

class TableCollector {
 public:
  void start(std::string_view name, const xmlChar** attributes) {
    if (name == "tr") {
      end_cell();
      row_ = any_row_ ? row_ + 1 : 0;
      if (row_ >= kMaxRows) throw SheetReadError("HTML: more than 1048576 table rows", FailureCause::TooLarge);
      any_row_ = true;
      in_row_ = true;
      column_ = 0;
    } else if ((name == "td" || name == "th") && in_row_) {
      end_cell();
      skip_covered_columns();
      const std::uint32_t colspan = span_of(attributes, "colspan");
      const std::uint32_t rowspan = span_of(attributes, "rowspan");
      if (column_ + colspan > kMaxColumns) throw SheetReadError("HTML: a table row wider than 16384 columns");
      in_cell_ = true;
      cell_column_ = column_;
      value_.clear();
      if (covered_until_.size() < column_ + colspan) covered_until_.resize(column_ + colspan, 0);
      for (std::uint32_t idx = 0; idx < colspan; ++idx) {
        covered_until_[column_ + idx] = std::max(covered_until_[column_ + idx], row_ + rowspan);
      }
      column_ += colspan;
    } else if (name == "br" && in_cell_) {
      value_.push_back('\n');
    } else if (name == "script" || name == "style") {
      ++ignored_depth_;
    }
  }

  void end(std::string_view name) {
    if (name == "td" || name == "th") {
      end_cell();
    } else if (name == "tr") {
      end_cell();
      in_row_ = false;
    } else if ((name == "script" || name == "style") && ignored_depth_ > 0) {
      --ignored_depth_;
    }
  }

  void text(std::string_view data) {
    if (in_cell_ && ignored_depth_ == 0) value_.append(data);
  }

  SheetCells take() {
    end_cell();
    return std::move(sheet_);
  }

 private:
  static std::uint32_t span_of(const xmlChar** attributes, std::string_view name) {
    for (; attributes != nullptr && attributes[0] != nullptr; attributes += 2) {
      if (lower(reinterpret_cast<const char*>(attributes[0])) != name || attributes[1] == nullptr) continue;
      const std::string_view value(reinterpret_cast<const char*>(attributes[1]));
      std::uint32_t span = 1;
      const auto result = std::from_chars(value.data(), value.data() + value.size(), span);
      if (result.ec != std::errc() || span == 0) return 1;
      return std::min(span, kMaxColumns);
    }
    return 1;
  }

  // Columns taken by a rowspan from a row above.
  void skip_covered_columns() {
    while (column_ < covered_until_.size() && covered_until_[column_] > row_) ++column_;
  }

  void end_cell() {
    if (!in_cell_) return;
    in_cell_ = false;
    add_text_field(sheet_, row_, cell_column_, value_);
  }

  SheetCells sheet_;
  std::vector<std::uint32_t> covered_until_;  // per column: the first row not covered by a rowspan
  std::uint32_t row_ = 0;
  std::uint32_t column_ = 0;
  std::uint32_t cell_column_ = 0;
  int ignored_depth_ = 0;
  bool any_row_ = false;
  bool in_row_ = false;
  bool in_cell_ = false;
  std::string value_;
};

struct SaxState {
  TableCollector collector;
  std::exception_ptr failure;  // exceptions must not unwind through libxml2
  htmlParserCtxtPtr context = nullptr;
};

template <typename Call>
void guarded(void* data, Call call) {
  auto* state = static_cast<SaxState*>(data);
  if (state->failure) return;
  try {
    call(state->collector);
  } catch (...) {
    state->failure = std::current_exception();
    xmlStopParser(state->context);
  }
}

void on_start(void* data, const xmlChar* name, const xmlChar** attributes) {
  guarded(data, [&](TableCollector& collector) {
    collector.start(reinterpret_cast<const char*>(name), attributes);
  });
}

void on_end(void* data, const xmlChar* name) {
  guarded(data, [&](TableCollector& collector) { collector.end(reinterpret_cast<const char*>(name)); });
}

void on_text(void* data, const xmlChar* text, int length) {
  guarded(data, [&](TableCollector& collector) {
    collector.text(std::string_view(reinterpret_cast<const char*>(text), static_cast<std::size_t>(length)));
  });
}

// Hands the page to the parser a few kilobytes at a time, as it asks.
struct PageReader {
  std::string_view page;
  std::size_t pos;

  static int read(void* context, char* out, int capacity) {
    auto* reader = static_cast<PageReader*>(context);
    const std::size_t length = std::min(static_cast<std::size_t>(capacity), reader->page.size() - reader->pos);
    std::memcpy(out, reader->page.data() + reader->pos, length);
    reader->pos += length;
    return static_cast<int>(length);
  }
};

}  // namespace

SheetCells parse_html_tables(std::string_view bytes) {
  // libxml2 sets up its global tables once; reads run on several threads.
  static std::once_flag initialised;
  std::call_once(initialised, xmlInitParser);
  std::string storage;
  const std::string_view page = page_as_utf8(bytes, storage);
  SaxState state;
  // The parser reads the page through a callback and keeps only a window of
  // it: the push parser appended every piece to a buffer of its own, so a
  // large page was held, grown and copied once more.
  const std::unique_ptr<std::remove_pointer_t<htmlParserCtxtPtr>, decltype(&htmlFreeParserCtxt)> context(
      htmlNewParserCtxt(), &htmlFreeParserCtxt);
  if (!context || context->sax == nullptr) throw std::bad_alloc();
  htmlSAXHandler handler{};
  handler.startElement = on_start;
  handler.endElement = on_end;
  handler.characters = on_text;
  handler.cdataBlock = on_text;
  *context->sax = handler;
  context->userData = &state;
  state.context = context.get();
  // The text is already UTF-8: a <meta> charset must not switch it again.
  htmlCtxtUseOptions(context.get(), HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING | HTML_PARSE_NONET |
                                        HTML_PARSE_RECOVER | HTML_PARSE_IGNORE_ENC | HTML_PARSE_NOBLANKS);
  PageReader reader{page, 0};
  xmlParserInputBufferPtr buffer =
      xmlParserInputBufferCreateIO(&PageReader::read, nullptr, &reader, XML_CHAR_ENCODING_UTF8);
  if (buffer == nullptr) throw std::bad_alloc();
  xmlParserInputPtr input = xmlNewIOInputStream(context.get(), buffer, XML_CHAR_ENCODING_UTF8);
  if (input == nullptr) {
    xmlFreeParserInputBuffer(buffer);
    throw std::bad_alloc();
  }
  if (inputPush(context.get(), input) < 0) {
    xmlFreeInputStream(input);
    throw std::bad_alloc();
  }
  htmlParseDocument(context.get());
  if (state.failure) std::rethrow_exception(state.failure);
  return state.collector.take();
}

std::unique_ptr<Workbook> open_html(std::vector<std::uint8_t> bytes, std::string_view sheet_name) {
  return one_sheet_workbook(std::move(bytes), sheet_name, [](std::string_view raw) { return parse_html_tables(raw); });
}

}  // namespace tabrivo::intake::text
