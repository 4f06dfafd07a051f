// Whatever characters a source holds, the workbook we write is well-formed
// XML: every class of code point goes through each reader and then through
// the writer, and libxml2 (no part of the writer) parses every part written.
#include <gtest/gtest.h>
#include <libxml/parser.h>

#include <string>
#include <vector>

#include "common/json.h"
#include "generation/ooxml/workbook.h"
#include "generation/ooxml/worksheet.h"
#include "intake/read_failure.h"
#include "intake/sheet_grid.h"
#include "intake/workbook.h"
#include "xls_builder.h"
#include "xlsx_builder.h"
#include "zip/zip_archive.h"

namespace tabrivo::generation {
namespace {

using Bytes = std::vector<std::uint8_t>;

struct CodePointClass {
  std::string name;
  char32_t code_point;
  bool xml_allows;  // as a character of XML 1.0
};

const std::vector<CodePointClass> kClasses = {
    {"C0 control", 0x01, false},        {"unit separator", 0x1F, false},
    {"tab", 0x09, true},                 {"delete", 0x7F, true},
    {"C1 control", 0x85, true},          {"last before surrogates", 0xD7FF, true},
    {"private use", 0xE000, true},       {"replacement character", 0xFFFD, true},
    {"noncharacter U+FFFE", 0xFFFE, false}, {"noncharacter U+FFFF", 0xFFFF, false},
    {"first astral", 0x10000, true},     {"last code point", 0x10FFFF, true},
    {"lone high surrogate", 0xD800, false}, {"lone low surrogate", 0xDFFF, false},
};

std::string utf8(char32_t c) {
  // Encoded as a generator would, surrogates included (bytes that are no UTF-8).
  std::string out;
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
  return out;
}

std::u16string utf16(char32_t c) {
  if (c < 0x10000) return std::u16string(1, static_cast<char16_t>(c));
  const char32_t v = c - 0x10000;
  return {static_cast<char16_t>(0xD800 + (v >> 10)), static_cast<char16_t>(0xDC00 + (v & 0x3FF))};
}

std::string hex(char32_t c) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "%04X", static_cast<unsigned>(c));
  return buffer;
}

Bytes bytes_of(const std::string& text) { return Bytes(text.begin(), text.end()); }

// The text "甲{c}乙" in cell A1 of a source of each format, written the way
// that format carries a character: raw bytes in CSV, UTF-16 in .xls, the
// _xHHHH_ escape in .xlsx, character references in SpreadsheetML and HTML.
struct SourceFormat {
  std::string name;
  Bytes (*make)(char32_t c);
};

const std::vector<SourceFormat> kFormats = {
    {"CSV", [](char32_t c) { return bytes_of("甲" + utf8(c) + "乙,1\r\n"); }},
    {"xls",
     [](char32_t c) {
       Bytes xf;
       xf.resize(20, 0);
       const Bytes globals = testing::biff_record(0x00E0, xf);
       Bytes label;
       testing::put_u16(label, 0);
       testing::put_u16(label, 0);
       testing::put_u16(label, 0);
       const Bytes text = testing::biff_string(u"甲" + utf16(c) + u"乙");
       label.insert(label.end(), text.begin(), text.end());
       return testing::compound_file(
                  u"Workbook", testing::biff_workbook_stream(globals, {{u"Sheet1", testing::biff_record(0x0204, label)}}))
           .bytes;
     }},
    {"xlsx",
     [](char32_t c) {
       const std::string escaped = c < 0x10000 ? "_x" + hex(c) + "_" : utf8(c);
       return testing::XlsxBuilder()
           .sheet("Sheet1", R"(<row r="1"><c r="A1" t="inlineStr"><is><t>甲)" + escaped + "乙</t></is></c></row>")
           .build();
     }},
    {"SpreadsheetML",
     [](char32_t c) {
       return bytes_of(
           R"(<?xml version="1.0"?><Workbook xmlns="urn:schemas-microsoft-com:office:spreadsheet" )"
           R"(xmlns:ss="urn:schemas-microsoft-com:office:spreadsheet"><Worksheet ss:Name="Sheet1"><Table>)"
           R"(<Row><Cell><Data ss:Type="String">甲&#x)" +
           hex(c) + ";乙</Data></Cell></Row></Table></Worksheet></Workbook>");
     }},
    {"HTML",
     [](char32_t c) {
       return bytes_of(R"(<html><head><meta charset="utf-8"></head><body><table><tr><td>甲&#x)" + hex(c) +
                       ";乙</td></tr></table></body></html>");
     }},
};

// The text of A1 as the reader gives it to the pages; nullopt when the
// reader refuses the file (a refusal is an answer too, never a broken output).
std::optional<std::string> first_text(Bytes bytes) {
  try {
    auto workbook = intake::open_workbook_bytes(std::move(bytes));
    const auto cells = workbook->read_sheet(workbook->sheet_names().front());
    if (!cells) return std::nullopt;
    const Json grid = Json::parse(intake::write_sheet_grid_json(*cells, false));
    if (!grid.is_array() || grid.empty() || !grid[0][0].is_string()) return std::string();
    return grid[0][0].get<std::string>();
  } catch (const intake::ReadFailure&) {
    return std::nullopt;
  }
}

void silent(void*, const char*, ...) {}

// Every XML part of the saved workbook, parsed by libxml2; the first error.
std::string first_malformed_part(const std::string& saved) {
  const zip::ZipArchive archive(std::span(reinterpret_cast<const std::uint8_t*>(saved.data()), saved.size()));
  xmlSetGenericErrorFunc(nullptr, silent);
  for (const auto& name : archive.entry_names()) {
    if (!name.ends_with(".xml") && !name.ends_with(".rels")) continue;
    const std::string part = archive.extract(name).value_or("");
    xmlDocPtr document = xmlReadMemory(part.data(), static_cast<int>(part.size()), name.c_str(), nullptr,
                                       XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_HUGE);
    if (document == nullptr) return name + ": " + (xmlGetLastError() ? xmlGetLastError()->message : "?");
    xmlFreeDoc(document);
  }
  return "";
}

TEST(WrittenCharacters, EveryCodePointClassThroughEveryReaderGivesWellFormedParts) {
  for (const auto& format : kFormats) {
    for (const auto& c : kClasses) {
      SCOPED_TRACE(format.name + ", " + c.name + " U+" + hex(c.code_point));
      const auto text = first_text(format.make(c.code_point));
      if (c.code_point == 0xE000) {
        // A character every format carries as it is: the fixture itself reads.
        ASSERT_EQ(text, "甲" + utf8(0xE000) + "乙");
      }
      if (!text) continue;  // refused with a message (intake_texts), nothing written
      ooxml::Worksheet sheet("Sheet1");
      sheet.set_text(5, 1, *text);
      sheet.set_formula(5, 2, "A5", ooxml::FormulaResult::of_text(*text));
      ooxml::Workbook book;
      book.append_sheet(sheet);
      const std::string saved = book.save_to_bytes();
      EXPECT_EQ(first_malformed_part(saved), "");
      // What the user sees: the text around the character kept whole (a
      // reader may take a tab or a line break as a cell's end).
      if (!text->starts_with("甲") || !text->ends_with("乙")) continue;
      const auto back = ooxml::Workbook::read(std::span(reinterpret_cast<const std::uint8_t*>(saved.data()), saved.size()));
      const auto cell = back.sheet("Sheet1").cell(5, 1);
      ASSERT_TRUE(cell.has_value());
      EXPECT_TRUE(cell->text.starts_with("甲")) << cell->text;
      EXPECT_TRUE(cell->text.ends_with("乙")) << cell->text;
    }
  }
}

// The writer's rule on its own, byte by byte: what each class becomes.
TEST(WrittenCharacters, TheWriterKeepsEscapesOrReplacesEachForbiddenCharacter) {
  struct Case {
    std::string text;
    std::string shared_string;  // as it stands in sharedStrings.xml
  };
  const std::vector<Case> cases = {
      {"a\x01z", "a_x0001_z"},                         // control: the escape spreadsheet programs read back
      {"a" + utf8(0xFFFE) + "z", "a\xEF\xBF\xBDz"},   // noncharacters: U+FFFD
      {"a" + utf8(0xFFFF) + "z", "a\xEF\xBF\xBDz"},
      {"a\xED\xA0\x80z", "a\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBDz"},  // an encoded surrogate is no UTF-8
      {"a\xC3z", "a\xEF\xBF\xBDz"},                    // a truncated sequence
      {"a\xC0\xAFz", "a\xEF\xBF\xBD\xEF\xBF\xBDz"},    // an overlong form
      {"a" + utf8(0x10FFFF) + "<&>z", "a" + utf8(0x10FFFF) + "&lt;&amp;&gt;z"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shared_string);
    ooxml::Worksheet sheet("Sheet1");
    sheet.set_text(1, 1, c.text);
    ooxml::Workbook book;
    book.append_sheet(sheet);
    const std::string saved = book.save_to_bytes();
    EXPECT_EQ(first_malformed_part(saved), "");
    const zip::ZipArchive archive(std::span(reinterpret_cast<const std::uint8_t*>(saved.data()), saved.size()));
    EXPECT_NE(archive.extract("xl/sharedStrings.xml").value_or("").find("<t>" + c.shared_string + "</t>"),
              std::string::npos);
  }
}

}  // namespace
}  // namespace tabrivo::generation
