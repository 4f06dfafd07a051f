/*
 * Reads the table rows of an HTML page into sheet cells. The page is first brought to UTF-8, then
 * tried with a strict scanner for plain markup, and given to libxml2 when the scanner refuses it.
 * Both ways feed the same TableCollector with start, end and text events, and the collector alone
 * decides on rows, columns, spans and limits. Each attempt starts with a fresh collector, so cells
 * gathered before a refusal never reach the result. Views of the page may point into a storage
 * string owned by parse_html_tables, which has to outlive the parsing.
 */
#include "intake/text/html_workbook.h"

#include <libxml/HTMLparser.h>
#include <libxml/parser.h>
#include <libxml/parserInternals.h>
#include <libxml/xmlIO.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "intake/text/encoding.h"
#include "intake/text/one_sheet_workbook.h"
#include "intake/text/text_cells.h"

namespace tabrivo::intake::text {
namespace {

// In bytes. A charset named further down is not seen, and the page is then read as one that names
// none.
constexpr std::size_t kCharsetSearched = 4096;

// Changes ASCII letters only, byte for byte, so multi-byte characters stay intact and the length
// stays the same.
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
  // Matches both charset="gbk" and content="text/html; charset=gbk"; the loop below skips the
  // quotes and spaces that may precede the name.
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
  // A page declared as UTF-8 is still checked: bytes that are not valid UTF-8 are read as GB18030,
  // just as on a page without a declaration.
  if (charset.empty() || charset == "utf-8" || charset == "utf8") return utf8_view_or_gb18030(bytes, storage);
  // The page's markup was found as ASCII; a set in which ASCII bytes do not
  // stand for themselves (UTF-7's "+ADw-" is "<") cannot be what it is
  // written in, and converting would leave no table to read.
  for (const std::string_view not_ascii : {"utf-7", "utf7", "utf-16", "utf-32", "ucs-2", "ucs-4", "utf-1"}) {
    if (charset.starts_with(not_ascii)) {
      throw SheetReadError("HTML page declares the character set '" + charset + "'", FailureCause::Unsupported);
    }
  }
  // The returned view points into `storage`, so the caller must keep that string alive and
  // unchanged while it uses the page.
  return storage = to_utf8(bytes, charset);
}

// Builds the cells from tag and text events. Rows are numbered through the whole page, so a second
// table continues below the first. A cell's text gathers in value_ and is stored only when the
// cell ends, whether by its own end tag, the next cell, a row tag or take().
class TableCollector {
 public:
  void start(std::string_view name, const xmlChar** attributes) {
    if (name == "tr") {
      // HTML allows </td> and </tr> to be left out, so a new row also closes a cell that is still
      // open.
      end_cell();
      // The first row gets index 0 and each later one the next index, rows without cells included.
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
      // The sum cannot wrap: column_ never passes kMaxColumns, and span_of caps the span at the
      // same number.
      if (column_ + colspan > kMaxColumns) throw SheetReadError("HTML: a table row wider than 16384 columns");
      in_cell_ = true;
      // Kept apart because column_ moves past the colspan below, while the text is stored later,
      // at the cell's first column.
      cell_column_ = column_;
      value_.clear();
      if (covered_until_.size() < column_ + colspan) covered_until_.resize(column_ + colspan, 0);
      for (std::uint32_t idx = 0; idx < colspan; ++idx) {
        // A cell in row 2 with rowspan 3 sets 5 here, so rows 3 and 4 skip the column and row 5
        // may use it again. A rowspan of 1 sets the next row and so covers nothing. The maximum
        // keeps a longer span already noted for the column.
        covered_until_[column_ + idx] = std::max(covered_until_[column_ + idx], row_ + rowspan);
      }
      column_ += colspan;
    } else if (name == "br" && in_cell_) {
      // A line break tag becomes a line feed within the cell's text and does not end the cell.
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
      // Until the next <tr>, cell tags are ignored, since they would have no row to belong to.
      in_row_ = false;
    } else if ((name == "script" || name == "style") && ignored_depth_ > 0) {
      --ignored_depth_;
    }
  }

  void text(std::string_view data) {
    if (in_cell_ && ignored_depth_ == 0) value_.append(data);
  }

  // Stores a last cell that was never closed, then moves the sheet out, so it is to be called
  // once, after the last event.
  SheetCells take() {
    end_cell();
    return std::move(sheet_);
  }

 private:
  // Looks through name and value pointers in turn, ended by a null name. A span that is missing,
  // zero, not a number or too big for 32 bits counts as 1; digits at the start are enough, so "3x"
  // gives 3. Larger values are capped at kMaxColumns, for rowspan too, which keeps row_ + rowspan
  // far from overflow.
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

  // Does nothing when no cell is open, so the start and end handlers can both call it without
  // storing a cell twice.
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
  // Counts open script and style tags; text is kept only while it is zero.
  int ignored_depth_ = 0;
  bool any_row_ = false;
  bool in_row_ = false;
  bool in_cell_ = false;
  std::string value_;
};

// The user data of the libxml2 callbacks. The context is held here so that a callback that caught
// an exception can stop the parser.
struct SaxState {
  TableCollector collector;
  std::exception_ptr failure;  // exceptions must not unwind through libxml2
  htmlParserCtxtPtr context = nullptr;
};

template <typename Call>
void guarded(void* data, Call call) {
  auto* state = static_cast<SaxState*>(data);
  // After the first failure, events that still arrive are dropped, so the exception kept is the
  // one that caused the stop.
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

// The text is not null-terminated, hence the length. One run may arrive in several calls, which is
// why the collector appends instead of assigning.
void on_text(void* data, const xmlChar* text, int length) {
  guarded(data, [&](TableCollector& collector) {
    collector.text(std::string_view(reinterpret_cast<const char*>(text), static_cast<std::size_t>(length)));
  });
}

// The plain subset of HTML that exports write, read without a parser: only
// the tags below, strictly nested and explicitly closed, cells holding text
// alone, the entities amp, lt, gt, quot and nbsp. In that subset a parser's
// events are the tags as written, so the same collector gives the same
// cells; anything else returns false and the page goes to libxml2.
class PlainTableScanner {
 public:
  // Keeps pointers into the page, which must outlive the scanner.
  explicit PlainTableScanner(std::string_view page) : pos_(page.data()), end_(page.data() + page.size()) {}

  // Alternates between a run of text up to the next '<' and one piece of markup. On false the
  // collector may already hold some rows, so the caller must discard it; exceptions from the
  // collector's limits pass through.
  bool scan(TableCollector& collector) {
    if (!only_parser_characters()) return false;
    while (pos_ < end_) {
      const char* text = pos_;
      const void* lt = std::memchr(pos_, '<', static_cast<std::size_t>(end_ - pos_));
      pos_ = lt == nullptr ? end_ : static_cast<const char*>(lt);
      if (pos_ > text && !on_text(collector, std::string_view(text, static_cast<std::size_t>(pos_ - text)))) return false;
      if (pos_ < end_ && !on_markup(collector)) return false;
    }
    // A tag still open at the end makes the page not plain, even if every cell before it was read.
    return depth_ == 0;
  }

 private:
  // The parser drops, anywhere in the page, the characters XML does not allow
  // (controls but tab, line feed and carriage return; U+FFFE, U+FFFF): a
  // page holding one is left to it, so both readers give the same cells.
  bool only_parser_characters() const {
    for (const char* at = pos_; at < end_; ++at) {
      const auto byte = static_cast<unsigned char>(*at);
      if (byte < 0x20 && byte != '\t' && byte != '\n' && byte != '\r') return false;
      // U+FFFE and U+FFFF are the UTF-8 bytes EF BF BE and EF BF BF; the length check keeps the
      // look-ahead inside the page.
      if (byte == 0xEF && end_ - at >= 3 && static_cast<unsigned char>(at[1]) == 0xBF &&
          (static_cast<unsigned char>(at[2]) == 0xBE || static_cast<unsigned char>(at[2]) == 0xBF)) {
        return false;
      }
    }
    return true;
  }

  // Tags under the same nesting rules share a value: tbody, thead and tfoot are Section, while
  // meta and link are Meta, which is never put on the stack and may not have a closing tag.
  enum class Tag : std::uint8_t { Html, Head, Body, Title, Table, Section, Row, Cell, HeaderCell, Meta, Other };

  static Tag tag_of(std::string_view lower_name) {
    static constexpr std::pair<std::string_view, Tag> kTags[] = {
        {"html", Tag::Html},   {"head", Tag::Head},     {"body", Tag::Body},      {"title", Tag::Title},
        {"table", Tag::Table}, {"tbody", Tag::Section}, {"thead", Tag::Section},  {"tfoot", Tag::Section},
        {"tr", Tag::Row},      {"td", Tag::Cell},       {"th", Tag::HeaderCell},  {"meta", Tag::Meta},
        {"link", Tag::Meta}};
    for (const auto& [name, tag] : kTags) {
      if (name == lower_name) return tag;
    }
    return Tag::Other;
  }

  bool on_text(TableCollector& collector, std::string_view text) {
    const bool in_cell = depth_ > 0 && (open_[depth_ - 1] == Tag::Cell || open_[depth_ - 1] == Tag::HeaderCell);
    if (!in_cell) {
      // Text outside cells is not kept; white space between tags is all
      // that a plain table has there.
      if (depth_ > 0 && open_[depth_ - 1] == Tag::Title) return true;
      for (const char c : text) {
        if (c != ' ' && c != '\n' && c != '\t' && c != '\r') return false;
      }
      return true;
    }
    // Within a cell only a comment can split the text, as other markup is refused there. A second
    // run, as in "a<!-- x -->b", therefore leaves the page to libxml2.
    if (cell_has_text_) return false;
    cell_has_text_ = true;
    value_.clear();
    for (std::size_t pos = 0; pos < text.size();) {
      const char c = text[pos];
      if (c == '\r' || c == '\0') return false;
      if (c != '&') {
        const std::size_t stop = text.find_first_of("&\r", pos);
        const std::size_t length = (stop == std::string_view::npos ? text.size() : stop) - pos;
        if (std::memchr(text.data() + pos, '\0', length) != nullptr) return false;
        value_.append(text.substr(pos, length));
        pos += length;
        continue;
      }
      static constexpr std::pair<std::string_view, std::string_view> kEntities[] = {
          {"&amp;", "&"}, {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&nbsp;", "\u00A0"}};
      bool known = false;
      for (const auto& [entity, character] : kEntities) {
        // The semicolon is part of the match, so "&nbsp" without it and numeric forms such as
        // "&#160;" are refused. "A&amp;B" is built from three pieces: "A", "&" and "B".
        if (text.substr(pos).starts_with(entity)) {
          value_.append(character);
          pos += entity.size();
          known = true;
          break;
        }
      }
      if (!known) return false;
    }
    // Sent only once the whole run is decoded, so an unknown entity leaves no half text in the
    // cell.
    collector.text(value_);
    return true;
  }

  bool starts_with(std::string_view prefix) const {
    return static_cast<std::size_t>(end_ - pos_) >= prefix.size() && std::memcmp(pos_, prefix.data(), prefix.size()) == 0;
  }

  // Expects pos_ at a '<' and, on true, leaves it just behind the markup. On false pos_ may stand
  // anywhere, since the scan ends there.
  bool on_markup(TableCollector& collector) {
    if (starts_with("<!--")) {
      const std::string_view rest(pos_ + 4, static_cast<std::size_t>(end_ - pos_ - 4));
      const auto close = rest.find("-->");
      // "<!-->" and "--" inside are read differently by parsers: not plain.
      if (close == std::string_view::npos || rest.substr(0, close).find("--") != std::string_view::npos ||
          rest.starts_with(">") || rest.starts_with("->")) {
        return false;
      }
      pos_ = rest.data() + close + 3;
      return true;
    }
    if (starts_with("<!")) {
      // A document type declaration without an internal subset.
      if (!lower(std::string_view(pos_, std::min<std::size_t>(9, static_cast<std::size_t>(end_ - pos_)))).starts_with("<!doctype")) {
        return false;
      }
      const std::string_view rest(pos_, static_cast<std::size_t>(end_ - pos_));
      const auto close = rest.find('>');
      // The search starts at 1 to pass over the declaration's own '<'. A '[' would open an
      // internal subset, whose contents could hold a '>' before the real end.
      if (depth_ > 0 || close == std::string_view::npos || rest.substr(0, close).find_first_of("[<", 1) != std::string_view::npos) {
        return false;
      }
      pos_ += close + 1;
      return true;
    }
    const bool closing = starts_with("</");
    pos_ += closing ? 2 : 1;
    const char* name_start = pos_;
    name_.clear();
    while (pos_ < end_ && ((*pos_ >= 'a' && *pos_ <= 'z') || (*pos_ >= 'A' && *pos_ <= 'Z'))) {
      // Setting bit 0x20 lower-cases an ASCII letter, 'T' (0x54) to 't' (0x74); the loop condition
      // lets nothing but letters through.
      name_ += static_cast<char>(*pos_ | 0x20);
      ++pos_;
    }
    if (pos_ == name_start || pos_ >= end_ || (*pos_ != '>' && *pos_ != '/' && *pos_ != ' ' && *pos_ != '\n' && *pos_ != '\t')) {
      return false;
    }
    const Tag tag = tag_of(name_);
    if (tag == Tag::Other) return false;
    if (!read_attributes(closing, tag == Tag::Meta)) return false;
    if (closing) {
      // An end tag must match the innermost open tag. Pages that rely on a parser to repair the
      // nesting are refused here.
      if (tag == Tag::Meta || depth_ == 0 || open_[depth_ - 1] != tag) return false;
      --depth_;
      if (tag == Tag::Cell || tag == Tag::HeaderCell || tag == Tag::Row) collector.end(name_);
      return true;
    }
    if (depth_ > 0 && (open_[depth_ - 1] == Tag::Cell || open_[depth_ - 1] == Tag::HeaderCell ||
                       open_[depth_ - 1] == Tag::Title)) {
      return false;  // markup inside a cell
    }
    if (tag == Tag::Meta) return true;
    // Other stands for the top of the page, so a table needs no html or body around it.
    const Tag parent = depth_ > 0 ? open_[depth_ - 1] : Tag::Other;
    if ((tag == Tag::Cell || tag == Tag::HeaderCell) && parent != Tag::Row) return false;
    if (tag == Tag::Row && parent != Tag::Table && parent != Tag::Section) return false;
    if (tag == Tag::Section && parent != Tag::Table) return false;
    if (tag == Tag::Table && (parent == Tag::Table || parent == Tag::Section || parent == Tag::Row)) return false;
    // The stack has a fixed size; a page nested deeper than it holds goes to libxml2. The usual
    // html, body, table, tbody, tr, td takes six places.
    if (depth_ == open_.size()) return false;
    open_[depth_++] = tag;
    if (tag == Tag::Cell || tag == Tag::HeaderCell || tag == Tag::Row) {
      // Pointers are collected only after all attributes are read, because a growing
      // attribute_texts_ may move its strings. The closing null gives the array the form libxml2
      // uses, so span_of serves both readers.
      attribute_pointers_.clear();
      for (const std::string& item : attribute_texts_) {
        attribute_pointers_.push_back(reinterpret_cast<const xmlChar*>(item.c_str()));
      }
      attribute_pointers_.push_back(nullptr);
      collector.start(name_, attribute_pointers_.data());
      cell_has_text_ = false;
    }
    return true;
  }

  // Name="value" pairs up to '>'; a self-closing tag (but <meta/>) or a
  // value holding '&' is not plain.
  bool read_attributes(bool closing, bool may_self_close) {
    // Holds names and values in turn for the current tag only; the next tag, opening or closing,
    // clears it.
    attribute_texts_.clear();
    while (true) {
      while (pos_ < end_ && (*pos_ == ' ' || *pos_ == '\n' || *pos_ == '\t')) ++pos_;
      if (pos_ >= end_) return false;
      if (*pos_ == '>') {
        ++pos_;
        return true;
      }
      if (may_self_close && !closing && *pos_ == '/' && pos_ + 1 < end_ && pos_[1] == '>') {
        pos_ += 2;
        return true;
      }
      // Only white space may stand between the name of a closing tag and its '>'.
      if (closing) return false;
      const char* name_start = pos_;
      while (pos_ < end_ && ((*pos_ >= 'a' && *pos_ <= 'z') || (*pos_ >= 'A' && *pos_ <= 'Z') || *pos_ == '-' ||
                             *pos_ == ':' || *pos_ == '_' || (*pos_ >= '0' && *pos_ <= '9'))) {
        ++pos_;
      }
      // Refuses attributes without a value, such as nowrap, and spaces before '='. The last check
      // makes sure there is a character to read as the quote.
      if (pos_ == name_start || pos_ >= end_ || *pos_ != '=' || pos_ + 1 >= end_) return false;
      const std::string_view name(name_start, static_cast<std::size_t>(pos_ - name_start));
      ++pos_;
      const char quote = *pos_;
      if (quote != '"' && quote != '\'') return false;
      ++pos_;
      const void* close = std::memchr(pos_, quote, static_cast<std::size_t>(end_ - pos_));
      if (close == nullptr) return false;
      const std::string_view value(pos_, static_cast<std::size_t>(static_cast<const char*>(close) - pos_));
      // An '&' would need decoding, which is done for cell text only, so such values are left to
      // the parser.
      if (value.find_first_of("&<\r\n\t") != std::string_view::npos) return false;
      pos_ = static_cast<const char*>(close) + 1;
      if (pos_ < end_ && *pos_ != ' ' && *pos_ != '>' && *pos_ != '/' && *pos_ != '\n' && *pos_ != '\t') return false;
      for (std::size_t idx = 0; idx < attribute_texts_.size(); idx += 2) {
        if (lower(attribute_texts_[idx]) == lower(name)) return false;  // a repeated attribute
      }
      attribute_texts_.emplace_back(name);
      attribute_texts_.emplace_back(value);
    }
  }

  const char* pos_;
  const char* end_;
  // The open tags from the outermost inwards; only the first depth_ entries are valid.
  std::array<Tag, 8> open_{};
  std::size_t depth_ = 0;
  bool cell_has_text_ = false;
  std::string name_;
  std::string value_;
  std::vector<std::string> attribute_texts_;
  std::vector<const xmlChar*> attribute_pointers_;
};

// Hands the page to the parser a few kilobytes at a time, as it asks.
struct PageReader {
  std::string_view page;
  std::size_t pos;

  // Copies what fits and moves on. With 10000 bytes and a capacity of 4000 the calls return 4000,
  // 4000, 2000 and then 0, which tells libxml2 that the input has ended.
  static int read(void* context, char* out, int capacity) {
    auto* reader = static_cast<PageReader*>(context);
    const std::size_t length = std::min(static_cast<std::size_t>(capacity), reader->page.size() - reader->pos);
    std::memcpy(out, reader->page.data() + reader->pos, length);
    reader->pos += length;
    return static_cast<int>(length);
  }
};

}  // namespace

// An empty optional means the page is not plain. A plain page without any cells still gives a
// result, just an empty one.
std::optional<SheetCells> scan_plain_html_tables(std::string_view page) {
  TableCollector collector;
  PlainTableScanner scanner(page);
  if (!scanner.scan(collector)) return std::nullopt;
  return collector.take();
}

SheetCells parse_html_tables_with_libxml(std::string_view page) {
  // libxml2 sets up its global tables once; reads run on several threads.
  static std::once_flag initialised;
  std::call_once(initialised, xmlInitParser);
  SaxState state;
  // The parser reads the page through a callback and keeps only a window of
  // it: the push parser appended every piece to a buffer of its own, so a
  // large page was held, grown and copied once more.
  const std::unique_ptr<std::remove_pointer_t<htmlParserCtxtPtr>, decltype(&htmlFreeParserCtxt)> context(
      htmlNewParserCtxt(), &htmlFreeParserCtxt);
  if (!context || context->sax == nullptr) throw std::bad_alloc();
  // Callbacks not set here stay null, so libxml2 builds no document tree and the cells are the
  // only thing that grows with the page.
  htmlSAXHandler handler{};
  handler.startElement = on_start;
  handler.endElement = on_end;
  handler.characters = on_text;
  // libxml2 delivers the contents of script and style this way; the collector drops them through
  // ignored_depth_.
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
  // Ownership moves up step by step: the input takes over the buffer, and the context takes over
  // the input once it is pushed. Each error branch frees what has no owner yet.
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
  // Thrown again only after the parser has returned, so no libxml2 frame is unwound. The parser's
  // own result is not consulted: a malformed page gives the cells that could be recovered.
  if (state.failure) std::rethrow_exception(state.failure);
  return state.collector.take();
}

SheetCells parse_html_tables(std::string_view bytes) {
  std::string storage;
  const std::string_view page = page_as_utf8(bytes, storage);
  // Only a refusal leads to the second reader. A limit exceeded during the plain scan throws out
  // of here at once.
  if (auto cells = scan_plain_html_tables(page)) return std::move(*cells);
  return parse_html_tables_with_libxml(page);
}

std::unique_ptr<Workbook> open_html(std::vector<std::uint8_t> bytes, std::string_view sheet_name) {
  // The sink stays unused, because rows from the plain scan are not final until it reaches the end
  // of the page: a late refusal means reading them all again.
  return one_sheet_workbook(std::move(bytes), sheet_name, [](std::string_view raw, RowSink*) { return parse_html_tables(raw); });
}

}  // namespace tabrivo::intake::text
