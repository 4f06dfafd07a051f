// Small fixtures of what accounting systems really write, each with the grid
// it must give or the cause it must be refused with. The reader is chosen by
// content, as for a file on disk.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <string>
#include <variant>

#include "intake/sheet_grid.h"
#include "intake/text/html_workbook.h"
#include "intake/text/spreadsheet_ml_workbook.h"
#include "intake/workbook.h"
#include "temp_folder.h"
#include "xls_builder.h"
#include "xlsx_builder.h"

namespace tabrivo::intake {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Copies the bytes one to one, with no check of the encoding, so a case can hold GBK or broken
// text.
Bytes bytes_of(std::string_view text) { return Bytes(text.begin(), text.end()); }

// The first sheet's grid, or the cause the reader gave up with.
std::variant<std::string, FailureCause> first_sheet(Bytes bytes) {
  try {
    // The second argument stands in for the name of a file on disk; a CSV, which has no sheet
    // names, uses it for its one sheet.
    auto workbook = open_workbook_bytes(std::move(bytes), "账套");
    // This text and "missing" below are no grids, so neither can match a case's expected JSON by
    // accident.
    if (workbook->sheet_names().empty()) return std::string("no sheets");
    const auto cells = workbook->read_sheet(workbook->sheet_names().front());
    return cells ? write_sheet_grid_json(*cells, workbook->date1904()) : "missing";
  } catch (const ReadFailure& failure) {
    // Other exceptions are let through and fail the test, since a reader is expected to give up
    // with a cause.
    return failure.cause();
  }
}

// The expected side holds either the grid as JSON text or the cause of the refusal, and its type
// alone tells run() which of the two to check.
struct Case {
  Bytes bytes;
  std::variant<std::string, FailureCause> expected;
  // A view, so it has to point at text that outlives the case; the cases use literals.
  std::string_view why;
};

// Feeds every case to first_sheet and compares the outcome. A result of the wrong kind ends the
// run at that case, while a wrong grid or a wrong cause is noted and the next case goes on.
void run(const std::vector<Case>& cases) {
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    const auto got = first_sheet(c.bytes);
    if (const auto* grid = std::get_if<std::string>(&c.expected)) {
      // The message after << is evaluated only when the assertion fails. That is what makes the
      // std::get calls here and below valid, as the other alternative is then the one held.
      ASSERT_TRUE(std::holds_alternative<std::string>(got)) << "refused with cause "
                                                            << static_cast<int>(std::get<FailureCause>(got));
      EXPECT_EQ(std::get<std::string>(got), *grid);
    } else {
      ASSERT_TRUE(std::holds_alternative<FailureCause>(got)) << "read as " << std::get<std::string>(got);
      // Compared as integers so that a failure prints readable numbers.
      EXPECT_EQ(static_cast<int>(std::get<FailureCause>(got)), static_cast<int>(std::get<FailureCause>(c.expected)));
    }
  }
}

// Nothing tells the reader the encoding or the separator; both are worked out from the bytes.
// Fields become numbers only where nothing is lost by it.
TEST(ReaderCorpus, CsvAndTsvInEveryEncodingAccountingSystemsWrite) {
  // "0012" would lose its zeros as a number and 1e400 overflows a double, so both stay text, while
  // 1.5e3 becomes 1500. Short lines are filled with null up to the widest one, which is why the
  // empty line among three columns gives three nulls. The limit cases are one past the edge:
  // kMaxColumns commas make kMaxColumns + 1 fields, and kMaxCsvRows line breaks put the x on line
  // kMaxCsvRows + 1.
  run({
      {bytes_of("科目,金额\n1001,12.5\n"), R"([["科目","金额"],[1001,12.5]])", "UTF-8"},
      {bytes_of("\xEF\xBB\xBF科目,金额\r\n1001,-3\r\n"), R"([["科目","金额"],[1001,-3]])", "UTF-8 with BOM, CRLF"},
      {bytes_of("\xBF\xC6\xC4\xBF,\xBD\xF0\xB6\xEE\n1001,7\n"), R"([["科目","金额"],[1001,7]])", "GBK"},
      {bytes_of("科目\t摘要\n1001\t\"a,b\"\n"), R"([["科目","摘要"],[1001,"a,b"]])", "TSV"},
      {bytes_of("a,\"say \"\"hi\"\"\nnext\",c\n"), R"([["a","say \"hi\"\nnext","c"]])", "quotes and a line break"},
      {bytes_of("0012,123456789012345678,1e400,1.5e3\n"), R"([["0012","123456789012345678","1e400",1500]])",
       "leading zeros, long digit strings and overflowing numbers keep their text"},
      {bytes_of("a,,c\n\n,e\n"), R"([["a",null,"c"],[null,null,null],[null,"e",null]])", "empty fields and lines"},
      {Bytes{0xFF, 0xFE, 'a', 0, '\t', 0, 0xD1, 0x79, '\n', 0}, R"([["a","科"]])", "UTF-16 with its mark (Unicode text)"},
      {bytes_of("a,\"never closed\n"), FailureCause::Damaged, "an unclosed quote"},
      {bytes_of(std::string(kMaxColumns, ',') + "x\n"), FailureCause::Damaged, "a row wider than 16384 fields"},
      {bytes_of(std::string(kMaxCsvRows, '\n') + "x\n"), FailureCause::TooLarge, "more than 4194304 lines"},
  });
}

// The reader places cells by counting, and an Index attribute or a merge moves the count.
TEST(ReaderCorpus, SpreadsheetMl2003UnderAnyName) {
  const std::string head =
      R"(<?xml version="1.0"?><Workbook xmlns="urn:schemas-microsoft-com:office:spreadsheet" )"
      R"(xmlns:ss="urn:schemas-microsoft-com:office:spreadsheet">)";
  // In the first case Index 3 skips column 2 and the second row's Index 3 skips row 2, so both
  // come out as nulls. MergeAcross 1 takes up one more column, which puts the boolean in column 3.
  // A date at midnight is shown without its time. Column 16385 is one past XFD, the last one a
  // sheet has.
  run({
      {bytes_of(head + R"(<Worksheet ss:Name="凭证"><Table>)"
                       R"(<Row><Cell><Data ss:Type="String">科目</Data></Cell>)"
                       R"(<Cell ss:Index="3"><Data ss:Type="Number">1.5</Data></Cell></Row>)"
                       R"(<Row ss:Index="3"><Cell ss:MergeAcross="1"><Data ss:Type="DateTime">2023-03-15T00:00:00.000</Data></Cell>)"
                       R"(<Cell><Data ss:Type="Boolean">1</Data></Cell></Row></Table></Worksheet></Workbook>)"),
       R"([["科目",null,1.5],[null,null,null],["2023-03-15",null,true]])", "indexes, merges and types"},
      {bytes_of("<?xml version=\"1.0\" encoding=\"GB2312\"?><Workbook xmlns=\"urn:schemas-microsoft-com:office:"
                "spreadsheet\"><Worksheet Name=\"a\"><Table><Row><Cell><Data Type=\"String\">\xBF\xC6\xC4\xBF"
                "</Data></Cell></Row></Table></Worksheet></Workbook>"),
       R"([["科目"]])", "declared GB2312"},
      {bytes_of(head + R"(<Worksheet ss:Name="a"><Table><Row><Cell><Data ss:Type="Number">1e99999</Data></Cell>)"
                       R"(</Row></Table></Worksheet></Workbook>)"),
       R"([["1e99999"]])", "a number no double holds"},
      {bytes_of(R"(<?xml version="1.0"?><!DOCTYPE x [<!ENTITY a "b">]><Workbook xmlns="urn:schemas-microsoft-com:office:spreadsheet"/>)"),
       FailureCause::Damaged, "a document type declaration"},
      {bytes_of(head + R"(<Worksheet ss:Name="a"><Table><Row><Cell ss:Index="16385"><Data ss:Type="Number">1</Data>)"
                       R"(</Cell></Row></Table></Worksheet></Workbook>)"),
       FailureCause::Damaged, "a column beyond XFD"},
  });
}

// What the SpreadsheetML scanner handles itself rather than through an XML
// parser: each case reads as a conforming parser reads it, or is refused as
// it refuses it.
TEST(ReaderCorpus, SpreadsheetMlMarkupTheScannerMustGetRight) {
  const std::string head =
      R"(<?xml version="1.0"?><Workbook xmlns="urn:schemas-microsoft-com:office:spreadsheet" )"
      R"(xmlns:ss="urn:schemas-microsoft-com:office:spreadsheet" xmlns:x="urn:schemas-microsoft-com:office:excel">)";
  // Puts the rows into a workbook with one sheet, so a case shows just the markup it is about. The
  // rows are inserted unescaped, broken ones included.
  const auto sheet = [&](std::string_view rows) {
    return bytes_of(head + R"(<Worksheet ss:Name="a"><Table>)" + std::string(rows) + "</Table></Worksheet></Workbook>");
  };
  // In the case of Index jumps the first row is row 2, and the empty row 1 before it does not
  // appear in the grid. Its cell at column 2 spans three columns, so the next one lands in column
  // 5 and sets the width. The value 3 follows in row 3, row 4 is skipped, row 5 is present but
  // empty, and 4 stands in row 6: five rows in all.
  run({
      {bytes_of(R"(<?xml version="1.0"?><ss:Workbook xmlns:ss="urn:schemas-microsoft-com:office:spreadsheet">)"
                R"(<ss:Worksheet ss:Name="a"><ss:Table><ss:Row><ss:Cell><ss:Data ss:Type="String">a</ss:Data></ss:Cell>)"
                R"(<ss:Cell ss:Index="3"><ss:Data ss:Type="Number">7)"
                R"(</ss:Data></ss:Cell></ss:Row></ss:Table></ss:Worksheet></ss:Workbook>)"),
       R"([["a",null,7]])", "every name prefixed"},
      {sheet(R"(<Row><Cell><ss:Data ss:Type="String" xmlns="http://www.w3.org/TR/REC-html40"><B>应收</B>)"
             R"(<Font html:Color="#FF0000">账款</Font>-华东</ss:Data></Cell></Row>)"),
       R"([["应收账款-华东"]])", "rich text: the runs' texts are joined"},
      {sheet(R"(<Row ss:Index="2"><Cell ss:Index="2" ss:MergeAcross="2"><Data ss:Type="Number">1</Data></Cell>)"
             R"(<Cell><Data ss:Type="Number">2</Data></Cell></Row><Row><Cell><Data ss:Type="Number">3</Data></Cell>)"
             R"(</Row><Row ss:Index="5"/><Row><Cell><Data ss:Type="Number">4</Data></Cell></Row>)"),
       R"([[null,1,null,null,2],[3,null,null,null,null],[null,null,null,null,null],[null,null,null,null,null],)"
       R"([4,null,null,null,null]])",
       "Index jumps of rows and cells, a merge and an empty row with an Index"},
      {sheet(R"(<Row><Cell><Data ss:Type="String">A&amp;B &lt;&gt; &quot;&apos; &#x4E2D;&#25991;</Data></Cell></Row>)"),
       R"([["A&B <> \"' 中文"]])", "entities and character references"},
      {sheet("<Row><Cell><Data ss:Type=\"String\">一\r\n二\r三</Data></Cell></Row>"), R"([["一\n二\n三"]])",
       "line ends normalised"},
      {sheet(R"(<!-- <Row><Cell><Data ss:Type="Number">9</Data></Cell></Row> --><Row><Cell><Data ss:Type="String">)"
             R"(<![CDATA[<Row> & </Data>]]></Data></Cell><?mso-application progid="Excel.Sheet"?></Row>)"),
       R"([["<Row> & </Data>"]])", "a comment, CDATA and a processing instruction"},
      {sheet(R"(<Row><Cell><Data ss:Type="Unknown">x</Data></Cell><Cell><Data ss:Type="Error">#N/A</Data></Cell>)"
             R"(<Cell><Data ss:Type="Number">abc</Data></Cell><Cell><Data ss:Type="Boolean">0</Data></Cell></Row>)"),
       R"([["x","Error: #N/A","abc",false]])", "other types, a number that is none, false"},
      {bytes_of("\xEF\xBB\xBF" + head + R"(<Worksheet ss:Name="a"/></Workbook>)"), "[]",
       "a byte order mark and an empty worksheet"},
      {sheet(R"(<Row><Cell><Data ss:Type="String">a</Cell></Data></Row>)"), FailureCause::Damaged,
       "tags that do not nest"},
      {sheet(R"(<Row><Cell><Data ss:Type="String">&nbsp;</Data></Cell></Row>)"), FailureCause::Damaged,
       "an entity XML does not define"},
      {sheet(R"(<Row><Cell><Data ss:Type="String">&#1;</Data></Cell></Row>)"), FailureCause::Damaged,
       "a reference to a character XML forbids"},
      {sheet("<Row><Cell><Data ss:Type=\"String\">\xBF\xC6\xC4\xBF</Data></Cell></Row>"), FailureCause::InvalidText,
       "GBK bytes without an encoding declaration"},
      {sheet("<Row><Cell><Data ss:Type=\"String\">a\x01</Data></Cell></Row>"), FailureCause::Damaged,
       "a control character"},
      {sheet(R"(<Row><Cell ss:Index="2" ss:Index="3"><Data ss:Type="Number">1</Data></Cell></Row>)"),
       FailureCause::Damaged, "a duplicate attribute"},
      {sheet(R"(<Row><Cell ss:Index=2><Data ss:Type="Number">1</Data></Cell></Row>)"), FailureCause::Damaged,
       "an unquoted attribute"},
      {bytes_of(head + R"(<Worksheet ss:Name="a"/></Workbook><Workbook/>)"), FailureCause::Damaged,
       "a second document element"},
      {bytes_of(head + R"(<Worksheet ss:Name="a"><Table><Row>)"), FailureCause::Damaged, "cut short"},
      {bytes_of(head + R"(<Worksheet ss:Name="a"/></Workbook><?xml version="1.0"?>)"), FailureCause::Damaged,
       "an XML declaration not at the start"},
      {sheet(R"(<Row ss:Index="0"><Cell><Data ss:Type="Number">1</Data></Cell></Row>)"), FailureCause::Damaged,
       "row index 0"},
      {sheet(R"(<Row ss:Index="1048577"><Cell><Data ss:Type="Number">1</Data></Cell></Row>)"), FailureCause::Damaged,
       "a row beyond the sheet"},
  });
}

// The sheet names, decoded, and which sheets hold data, from one scan.
TEST(ReaderCorpus, SpreadsheetMlListsSheetNamesWithEntitiesAndPrefixes) {
  // The first sheet holds only white space, one blank of it written as a character reference, and
  // counts as empty. The second element is prefixed and its text sits inside rich text markup, and
  // it counts as data.
  const std::string xml =
      R"(<?xml version="1.0"?><Workbook xmlns="urn:schemas-microsoft-com:office:spreadsheet" )"
      R"(xmlns:ss="urn:schemas-microsoft-com:office:spreadsheet"><Worksheet ss:Name="收&amp;支">)"
      R"(<Table><Row><Cell><Data ss:Type="String"> &#x20; </Data></Cell></Row></Table></Worksheet>)"
      R"(<ss:Worksheet ss:Name="余额"><Table><Row><Cell><Data ss:Type="String"><B>x</B></Data></Cell></Row>)"
      R"(</Table></ss:Worksheet></Workbook>)";
  // Opened through the SpreadsheetML reader directly, because the test asks for the names and the
  // data flags without reading a sheet.
  const auto workbook = text::open_spreadsheet_ml(bytes_of(xml), true);
  EXPECT_EQ(workbook->sheet_names(), (std::vector<std::string>{"收&支", "余额"}));
  EXPECT_FALSE(workbook->holds_data(0));
  EXPECT_TRUE(workbook->holds_data(1));
}

// Each sheet's cells show their own texts, in any order the sheets are read,
// and a sheet's cells are handed out once (moved, not copied).
TEST(ReaderCorpus, SpreadsheetMlSheetsKeepTheirOwnRepeatedTexts) {
  // Both texts are inserted as they are, so they must not contain markup characters.
  const auto row = [](std::string_view a, std::string_view b) {
    return std::string(R"(<Row><Cell><Data ss:Type="String">)") + std::string(a) +
           R"(</Data></Cell><Cell><Data ss:Type="String">)" + std::string(b) + "</Data></Cell></Row>";
  };
  // The two sheets share the text 记 but meet it at different points, so a cell that looked its
  // text up in the wrong sheet would show another word. The padded " 记 " must come out as plain 记.
  const std::string xml =
      std::string(R"(<?xml version="1.0"?><Workbook xmlns="urn:schemas-microsoft-com:office:spreadsheet" )"
                  R"(xmlns:ss="urn:schemas-microsoft-com:office:spreadsheet">)") +
      R"(<Worksheet ss:Name="一月"><Table>)" + row("记", "张三") + row("记", " 记 ") + row("张三", "记") +
      R"(</Table></Worksheet><Worksheet ss:Name="二月"><Table>)" + row("收", "记") + row("收", "李四") +
      "</Table></Worksheet></Workbook>";
  const auto workbook = open_workbook_bytes(bytes_of(xml), "账套");
  // Read in reverse order on purpose: the later sheet must not depend on the earlier one having
  // been read.
  const auto second = workbook->read_sheet("二月");
  const auto first = workbook->read_sheet("一月");
  ASSERT_TRUE(first && second);
  EXPECT_EQ(write_sheet_grid_json(*first, false), R"([["记","张三"],["记","记"],["张三","记"]])");
  EXPECT_EQ(write_sheet_grid_json(*second, false), R"([["收","记"],["收","李四"]])");
  // The cells were moved out by the first read, so a second one is an error and not an empty
  // sheet.
  EXPECT_THROW(workbook->read_sheet("一月"), SheetReadError);
}

// A SpreadsheetML file is parsed as it is read, in pieces; what it gives
// must be what the same bytes give in memory, across piece boundaries and
// for a declared GBK file (read whole and converted).
TEST(ReaderCorpus, SpreadsheetMlReadFromAFileEqualsTheSameBytesInMemory) {
  // Has no XML declaration, so that each case can put its own in front or leave it out.
  const std::string head = R"(<Workbook xmlns="urn:schemas-microsoft-com:office:spreadsheet" )"
                           R"(xmlns:ss="urn:schemas-microsoft-com:office:spreadsheet"><Worksheet ss:Name="凭证"><Table>)";
  std::string rows;
  // Adds rows until the text reaches 3 MiB, enough for the file to be read in several pieces. The
  // running number makes the rows differ, so a row lost or doubled at a boundary changes the grid.
  for (int row = 0; rows.size() < (std::size_t{3} << 20); ++row) {
    rows += R"(<Row><Cell><Data ss:Type="String">摘要&amp;)" + std::to_string(row) +
            R"(</Data></Cell><Cell><Data ss:Type="Number">)" + std::to_string(row) + ".5</Data></Cell></Row>\n";
  }
  const std::string tail = "</Table></Worksheet></Workbook>";
  // In the GB2312 case the sheet name has to be in that encoding too, so its UTF-8 bytes are cut
  // out of the head and the GBK ones put in their place. The comment and CDATA case repeats the
  // rows where they are no markup: they must be skipped once, read as cells once and kept as text
  // once, wherever a piece happens to end.
  const struct {
    std::string text;
    std::string_view why;
  } cases[] = {
      {"<?xml version=\"1.0\" encoding=\"UTF-8\"?>" + head + rows + tail, "UTF-8 over several pieces"},
      {head + rows + tail, "no declaration"},
      {"<?xml version=\"1.0\" encoding=\"GB2312\"?>" + head.substr(0, head.find("凭证")) + "\xC6\xBE\xD6\xA4" +
           head.substr(head.find("凭证") + std::string_view("凭证").size()) + "<Row><Cell><Data ss:Type=\"String\">"
           "\xBF\xC6\xC4\xBF</Data></Cell></Row>" + tail,
       "declared GB2312"},
      {head + rows.substr(0, rows.size() / 2), "cut short"},
      {head + "<!-- " + rows + " -->" + rows + "<Row><Cell><Data ss:Type=\"String\"><![CDATA[" + rows + "]]>" +
           "</Data></Cell></Row>" + tail,
       "rows inside a comment and CDATA across pieces"},
  };
  const testing::TempFolder folder;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    const auto path = folder.path() / "export.xls";
    {
      std::ofstream out(path, std::ios::binary);
      out << c.text;
    }
    const auto in_memory = first_sheet(bytes_of(c.text));
    std::variant<std::string, FailureCause> from_file;
    try {
      auto workbook = open_workbook(path);
      // The sheet is asked for by its UTF-8 name in every case, so the converted file has to yield
      // that name as well.
      from_file = write_sheet_grid_json(*workbook->read_sheet("凭证"), false);
    } catch (const ReadFailure& failure) {
      from_file = failure.cause();
    }
    // Both sides are a grid or a cause, so the two ways of reading must also agree on how they
    // refuse a file.
    EXPECT_EQ(from_file, in_memory);
    // Equality alone would hold if both ways took the half file for a whole one; this demands a
    // refusal.
    if (c.why == "cut short") {
      EXPECT_TRUE(std::holds_alternative<FailureCause>(from_file));
    }
  }
}

// Pages saved under an .xls name. Their markup is often loose, so cells and rows without end tags
// are read, and the charset comes from the page's meta element if it has one.
TEST(ReaderCorpus, HtmlTablesUnderAnXlsName) {
  // In the first case the colspan leaves a null after 金额, and the rowspan of 1001 holds column 1
  // of the next row, so 2 moves on to column 2. Tables follow one another in a single grid. In the
  // wide row the first cell takes up all 16384 columns, which puts b one column past the last. A
  // declared charset that cannot be honoured is refused instead of guessed at.
  run({
      {bytes_of("<html><head><meta charset=\"utf-8\"></head><body><table>"
                "<tr><th>科目<th colspan=2>金额</tr>"
                "<tr><td rowspan=\"2\">1001<td>1.5<td>x<br>y</tr>"
                "<tr><td>2<td>3</table></body></html>"),
       R"([["科目","金额",null],[1001,1.5,"x\ny"],[null,2,3]])", "spans, line breaks and implied ends"},
      {bytes_of("<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=gb2312\"></head>"
                "<table><tr><td>\xBF\xC6\xC4\xBF</td></tr></table></html>"),
       R"([["科目"]])", "a GB2312 meta charset"},
      {bytes_of("<table><tr><td>\xBF\xC6\xC4\xBF</td></tr></table>"), R"([["科目"]])", "GBK bytes without a charset"},
      {bytes_of("<html><script>var x='<td>no</td>';</script><table><tr><td>a</td></tr></table>"
                "<table><tr><td>b</td></tr></table></html>"),
       R"([["a"],["b"]])", "scripts ignored, tables stacked"},
      {bytes_of("<html><body><p>no table here</p></body></html>"), "[]", "a page without tables is an empty sheet"},
      {bytes_of("<table><tr><td colspan=16384>a<td>b</table>"), FailureCause::Damaged, "a row wider than XFD"},
      {bytes_of("<html><head><meta charset=\"x-no-such-set\"></head><table><tr><td>a</table></html>"),
       FailureCause::Unsupported, "a charset nobody knows"},
      {bytes_of("<html><head><meta charset=\"utf-7\"></head><table><tr><td>a</table></html>"),
       FailureCause::Unsupported, "UTF-7, in which the markup would not be markup"},
      {bytes_of("<html><head><meta charset=\"UTF-16LE\"></head><table><tr><td>a</table></html>"),
       FailureCause::Unsupported, "UTF-16 declared in a page read as ASCII"},
  });
}

// A plain page is read by our scanner, every other by libxml2; where the
// scanner reads a page it must give exactly the parser's cells, and where
// the page leaves the plain subset it must hand it over.
TEST(ReaderCorpus, HtmlPlainScannerGivesTheParsersCells) {
  // The flag says whether the plain scanner must take the page or hand it over. Two pages are
  // spelled with care: "\x04" is a literal of its own because a following 2 would be read as part
  // of the escape, and the NUL bytes come from a counted string because a literal would end at the
  // first of them.
  const struct {
    std::string page;
    bool plain;
    std::string_view why;
  } cases[] = {
      {"<!DOCTYPE html><html><head><meta charset=\"utf-8\"/><title>序时账</title></head><body>\r\n<table border=\"1\">"
       "<thead><tr><th>科目</th><th>金额</th></tr></thead><tbody><tr><td> 1001 </td><td>12.50</td></tr>"
       "<TR><TD colspan=\"2\">A &amp; B &lt;&gt; &quot;x&quot;&nbsp;</TD></TR><tr><td></td><td rowspan='2'>0012</td></tr>"
       "<tr><td>3</td></tr></tbody></table><!-- end --></body></html>",
       true, "an export's plain page: head, sections, spans, entities, upper case"},
      {"<table><tr><td>1</td></tr></table><table><tr><td>2</td></tr></table>", true, "two tables, no html element"},
      {"<table><tr><td>1<td>2</tr></table>", false, "a cell closed by the next one"},
      {"<table><tr><td>a<br>b</td></tr></table>", false, "markup inside a cell"},
      {"<table><tr><td>&copy; &#65;</td></tr></table>", false, "other entities and references"},
      {"<html><style>td{}</style><table><tr><td>1</td></tr></table></html>", false, "a style sheet"},
      {"<table><tr><td nowrap>1</td></tr></table>", false, "an attribute without a value"},
      {"<table><tr><td>x</th></tr></table>", false, "an end tag that closes nothing"},
      {"<table><tr><td>1</td></tr>", false, "an unclosed table"},
      {"<table>text<tr><td>1</td></tr></table>", false, "text between rows"},
      {"<table><tr><td><table><tr><td>1</td></tr></table></td></tr></table>", false, "a table inside a cell"},
      {"<table><tr><td>a\r\nb</td></tr></table>", false, "a carriage return inside a cell"},
      {"<table><tr><td>00\x04" "2</td></tr></table>", false, "a control character the parser drops"},
      {"<table><tr><td>a\xEF\xBF\xBF</td></tr></table>", false, "U+FFFF, no XML character"},
      {std::string("<meta charset=\"utf-8") + std::string(2, '\0') + "\"/><table><tr><td>1</td></tr></table>", false,
       "NUL bytes in an attribute value"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    const auto plain = text::scan_plain_html_tables(c.page);
    // Handing over a page it could read is a failure too, or the scanner could refuse every page
    // and pass.
    EXPECT_EQ(plain.has_value(), c.plain);
    // The parser runs on each page, including those the scanner declines, so it has to cope with
    // all of them.
    const std::string parsed = write_sheet_grid_json(text::parse_html_tables_with_libxml(c.page), false);
    if (plain) {
      EXPECT_EQ(write_sheet_grid_json(*plain, false), parsed);
    }
  }
}

// The file name plays no part here, as only bytes are passed in. Foreign content gets NotWorkbook
// and not Damaged, which is kept for files recognised as one of the known kinds.
TEST(ReaderCorpus, ContentDecidesTheReader) {
  const Bytes package = testing::XlsxBuilder().sheet("Sheet1", R"(<row r="1"><c r="A1"><v>1</v></c></row>)").build();
  run({
      {package, "[[1]]", "a package whatever its name"},
      {Bytes{0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0}, FailureCause::NotWorkbook, "a picture"},
      {bytes_of("<?xml version=\"1.0\"?><svg/>"), FailureCause::NotWorkbook, "other XML"},
      {Bytes{}, FailureCause::NotWorkbook, "an empty file"},
  });
}

TEST(ReaderCorpus, XlsxOddities) {
  const auto one_sheet = [](std::string data) {
    return testing::XlsxBuilder().sheet("Sheet1", std::move(data)).build();
  };
  // The first shared string table makes the builder set up everything a workbook with strings
  // needs. Adding the part again under the same name then puts raw XML in its place, with a
  // declaration and encoding the builder would not write.
  const auto with_strings = [](std::string xml_declaration, std::string items) {
    testing::ZipBuilder zip = testing::XlsxBuilder()
                                  .sheet("Sheet1", R"(<row r="1"><c r="A1" t="s"><v>0</v></c></row>)")
                                  .shared_strings("<si><t>x</t></si>")
                                  .zip();
    zip.add("xl/sharedStrings.xml", xml_declaration + "<sst xmlns=\"http://schemas.openxmlformats.org/"
                                                      "spreadsheetml/2006/main\">" + items + "</sst>");
    return zip.build();
  };
  // A1 and XFD3000 are two values, but a grid over them would have 16384 × 3000 = 49,152,000
  // places, so the sheet is refused as sparse. Row 1048577 is one past the last and gets
  // TooManyRows, whether the row element or just the cell reference says so; row 0 cannot exist
  // and is damage.
  run({
      {one_sheet(R"(<row r="1"><c r="A1"><v>1</v></c></row><!-- <row r="5"> -->)"
                 R"(<row r="2"><c r="A2" t="inlineStr"><is><t><![CDATA[<row r="9">]]></t></is></c></row>)"),
       R"([[1],["<row r=\"9\">"]])", "<row inside a comment and CDATA"},
      {one_sheet(R"(<row r="1"><c r="A1"><v>1e99999</v></c><c r="B1"><v>nan</v></c><c r="C1"><v>2</v></c></row>)"),
       R"([["1e99999","nan",2]])", "numbers no double holds keep their text"},
      {with_strings("<?xml version=\"1.0\" encoding=\"GBK\"?>", "<si><t>\xBF\xC6\xC4\xBF</t></si>"), R"([["科目"]])",
       "shared strings declared GBK"},
      {with_strings("<?xml version=\"1.0\" encoding=\"x-no-such-set\"?>", "<si><t>a</t></si>"),
       FailureCause::Unsupported, "shared strings in a character set nobody knows"},
      {one_sheet(R"(<row r="1"><c r="A1" t="s"><v>3</v></c></row>)"), FailureCause::Damaged,
       "a shared string index out of range"},
      {one_sheet(R"(<row r="1"><c r="A1"><v>1</v></c><c r="XFD3000"><v>2</v></c></row>)"), FailureCause::SparseRange,
       "A1 and XFD3000"},
      {one_sheet(""), "[]", "a really empty sheet stays an empty grid"},
      {one_sheet(R"(<row r="1048577"><c r="A1048577"><v>1</v></c></row>)"), FailureCause::TooManyRows,
       "a row past the last row a sheet has (other programs write such files)"},
      {one_sheet(R"(<row r="1"><c r="A1048577"><v>1</v></c></row>)"), FailureCause::TooManyRows,
       "a cell reference past the last row"},
      {one_sheet(R"(<row r="0"><c r="A1"><v>1</v></c></row>)"), FailureCause::Damaged, "row number 0"},
  });
}

// The row limit of a sheet does not bind a CSV, which has the higher limit kMaxCsvRows.
TEST(ReaderCorpus, ACsvJournalMayBeLongerThanASheet) {
  std::string lines;
  // The comparison includes kMaxRows, which makes one line more than a sheet can have.
  for (std::uint32_t line = 0; line <= kMaxRows; ++line) lines += "1\n";
  // The name passed in becomes the CSV's sheet name, so the same text is used to read it.
  auto workbook = open_workbook_bytes(bytes_of(lines), "序时账");
  const auto cells = workbook->read_sheet("序时账");
  ASSERT_TRUE(cells.has_value());
  EXPECT_EQ(cells->rows.size(), std::size_t{kMaxRows} + 1);
}

// A SpreadsheetML file is held only from its last row start on.
TEST(ReaderCorpus, SpreadsheetMlWithoutRowStartsIsRefusedAsTooLarge) {
  const testing::TempFolder folder;
  const auto path = folder.path() / "export.xls";
  {
    std::ofstream out(path, std::ios::binary);
    // One cell text of 65 MiB follows the only row start, so there is no later row at which the
    // part already read could be let go.
    out << R"(<?xml version="1.0" encoding="UTF-8"?><Workbook xmlns="urn:schemas-microsoft-com:office:spreadsheet">)"
        << R"(<Worksheet Name="a"><Table><Row><Cell><Data Type="String">)" << std::string(std::size_t{65} << 20, 'x')
        << "</Data></Cell></Row></Table></Worksheet></Workbook>";
  }
  try {
    open_workbook(path);
    // Reached only if the file was opened; without it a missing refusal would pass unnoticed.
    ADD_FAILURE() << "read";
  } catch (const ReadFailure& failure) {
    EXPECT_EQ(static_cast<int>(failure.cause()), static_cast<int>(FailureCause::TooLarge)) << failure.what();
  }
}

// Each limit on memory, with the smallest input that reaches it.
TEST(ReaderCorpus, MemoryLimitsEndInAClearCause) {
  // 65 MiB of blanks, just above the 64 MiB that is the limit for sheet XML. Blanks compress to
  // very little, so the files stay small while their parts are huge.
  const std::string huge(std::size_t{65} << 20, ' ');
  testing::ZipBuilder inflating = testing::XlsxBuilder()
                                      .sheet("Sheet1", R"(<row r="1"><c r="A1" t="s"><v>0</v></c></row>)")
                                      .shared_strings("<si><t>x</t></si>")
                                      .zip();
  // Replaces the small string table set up above. The strings themselves are sound, so the refusal
  // is about the inflated size alone.
  inflating.add("xl/sharedStrings.xml", "<sst><si><t>x</t></si>" + huge + "</sst>");
  // The blanks stand inside the one row, after its cell, so no further row start comes within the
  // limit.
  const Bytes no_row_end = testing::XlsxBuilder()
                               .sheet_document("Sheet1", "<worksheet><sheetData><row r=\"1\"><c r=\"A1\"><v>1</v></c>" +
                                                             huge + "</row></sheetData></worksheet>")
                               .build();
  run({
      {inflating.build(), FailureCause::TooLarge, "a part inflating to far more than the file"},
      {no_row_end, FailureCause::TooLarge, "64 MiB of sheet XML without a row start"},
  });
}

// Counts bounded whatever the file's size: a small compressed file can
// declare millions of sheets or strings. Each format that can hold them.
TEST(ReaderCorpus, SheetAndStringCountsEndInTheirOwnCause) {
  std::string many_sheets_ml =
      R"(<?xml version="1.0"?><Workbook xmlns="urn:schemas-microsoft-com:office:spreadsheet" )"
      R"(xmlns:ss="urn:schemas-microsoft-com:office:spreadsheet">)";
  testing::XlsxBuilder many_sheets_xlsx;
  std::vector<testing::BiffSheet> many_sheets_xls;
  // Runs to kMaxSheets inclusive, one sheet more than allowed, and builds the same excess in all
  // three formats at once.
  for (std::size_t k = 0; k <= kMaxSheets; ++k) {
    many_sheets_ml += "<Worksheet ss:Name=\"S" + std::to_string(k) + "\"><Table/></Worksheet>";
    many_sheets_xlsx.sheet("S" + std::to_string(k), "");
    // The last digit of k makes the name, so names repeat after ten sheets. The expected cause is
    // still the count, which has to be checked before a repeated name could matter.
    many_sheets_xls.push_back({u"S" + std::u16string(1, static_cast<char16_t>(u'0' + k % 10)), {}});
  }
  many_sheets_ml += "</Workbook>";
  std::string empty_strings;
  // One string more than allowed, each a bare five-byte element. The whole table is about 20 MiB,
  // so the count is what stops it and not the limit on size.
  for (std::size_t k = 0; k <= kMaxSharedStrings; ++k) empty_strings += "<si/>";
  const Bytes many_strings_xlsx = testing::XlsxBuilder()
                                      .sheet("Sheet1", R"(<row r="1"><c r="A1" t="s"><v>0</v></c></row>)")
                                      .shared_strings(empty_strings)
                                      .build();
  testing::Bytes xf(20, 0);
  testing::Bytes sst;
  testing::put_u32(sst, 1);
  // The count is only declared and no strings follow, so the refusal must come from the number
  // itself, before any room is made for that many.
  testing::put_u32(sst, static_cast<std::uint32_t>(kMaxSharedStrings + 1));
  // Joins the format record and the string table into one run of global records, in that order.
  const testing::Bytes sst_globals = [&] {
    testing::Bytes out = testing::biff_record(0x00E0, xf);
    const testing::Bytes record = testing::biff_record(0x00FC, sst);
    out.insert(out.end(), record.begin(), record.end());
    return out;
  }();
  run({
      {bytes_of(many_sheets_ml), FailureCause::TooManySheets, "SpreadsheetML with 4097 sheets"},
      {many_sheets_xlsx.build(), FailureCause::TooManySheets, ".xlsx with 4097 sheets"},
      {testing::compound_file(u"Workbook", testing::biff_workbook_stream(testing::biff_record(0x00E0, xf),
                                                                        many_sheets_xls)).bytes,
       FailureCause::TooManySheets, ".xls with 4097 sheets"},
      {many_strings_xlsx, FailureCause::TooManyStrings, ".xlsx with 4194305 empty shared strings"},
      {testing::compound_file(u"Workbook", testing::biff_workbook_stream(sst_globals, {{u"Sheet1", {}}})).bytes,
       FailureCause::TooManyStrings, ".xls declaring 4194305 shared strings"},
  });
}

// The values of one sheet are counted as they are added, whichever reader
// adds them.
TEST(ReaderCorpus, ASheetHoldsAtMostItsCountOfValues) {
  // Filled directly instead of through a reader, because a file with this many values would be
  // slow to build and read.
  SheetCells sheet;
  sheet.cells.assign(kMaxSheetCells - 1, Cell::boolean(0, false));
  // The count is checked when a row begins. With one value less than kMaxSheetCells the next row
  // may start; after one more value, the start of row 2 is refused.
  EXPECT_NO_THROW(sheet.begin_row(1));
  sheet.cells.emplace_back(Cell::boolean(0, true));
  try {
    sheet.begin_row(2);
    ADD_FAILURE() << "one value more than the limit was taken";
  } catch (const SheetReadError& error) {
    EXPECT_EQ(error.cause(), FailureCause::TooManyCells);
  }
}

// One rule for every reader: a text whose bytes are not valid in the
// file's encoding is refused, never shown altered.
TEST(ReaderCorpus, TextNotValidInItsEncodingIsRefusedByEveryReader) {
  const std::string ml_head =
      R"(<?xml version="1.0"?><Workbook xmlns="urn:schemas-microsoft-com:office:spreadsheet" )"
      R"(xmlns:ss="urn:schemas-microsoft-com:office:spreadsheet"><Worksheet ss:Name="S"><Table><Row><Cell>)";
  // The literals are split after an escape such as "\xFF" because the letter b is a hexadecimal
  // digit and would be taken as part of it. InvalidText is expected in all five formats, and not
  // Damaged: the structure of each file is sound and only the bytes or code units of a text are
  // wrong.
  run({
      {testing::XlsxBuilder()
           .sheet("Sheet1", "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>a\xFF" "b</t></is></c></row>")
           .build(),
       FailureCause::InvalidText, ".xlsx inline string"},
      {bytes_of(ml_head + "<Data ss:Type=\"String\">a\xFF\xFE" "b</Data></Cell></Row></Table></Worksheet></Workbook>"),
       FailureCause::InvalidText, "SpreadsheetML"},
      {bytes_of("<html><head><meta charset=\"utf-8\"></head><table><tr><td>a\xC3</td><td>\xFF</td></tr></table></html>"),
       FailureCause::InvalidText, "HTML declaring UTF-8"},
      {bytes_of("a,\xFF\xFF\n"), FailureCause::InvalidText, "CSV neither UTF-8 nor GB18030"},
      {[] {
         // A cell record that carries its text itself, so the string table plays no part. The unit
         // 0xD800 opens a surrogate pair, but b cannot close one, so the text has no valid UTF-8
         // form.
         testing::Bytes label = {0, 0, 0, 0, 0, 0};  // row, column, XF
         const testing::Bytes text = testing::biff_string(u"a\xD800" u"b");
         label.insert(label.end(), text.begin(), text.end());
         return testing::compound_file(
                    u"Workbook", testing::biff_workbook_stream(testing::biff_record(0x00E0, testing::Bytes(20, 0)),
                                                               {{u"Sheet1", testing::biff_record(0x0204, label)}}))
             .bytes;
       }(),
       FailureCause::InvalidText, ".xls with half a surrogate pair"},
  });
}

// A pipe or device under a workbook's name is refused at once: opening a
// pipe for reading would otherwise wait for a writer for ever.
TEST(ReaderCorpus, OnlyRegularFilesAreRead) {
  const testing::TempFolder folder;
  const auto pipe = folder.path() / "凭证.xlsx";
  // No process opens the other end, so a plain open for reading would block the test instead of
  // failing it.
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  // The pipe carries an .xlsx name, the folder is a directory, and /dev/zero is a device that can
  // be read without end. The kind of file has to be checked before anything is read.
  const std::vector<std::filesystem::path> cases = {pipe, folder.path(), "/dev/zero"};
  for (const auto& path : cases) {
    SCOPED_TRACE(path.string());
    try {
      open_workbook(path);
      ADD_FAILURE() << "opened";
    } catch (const ReadFailure& failure) {
      EXPECT_EQ(failure.cause(), FailureCause::NotRegularFile);
    }
  }
}

// SpreadsheetML names its sheets freely; a second sheet of a name already
// used could never be chosen, so the file says so rather than hide it.
TEST(ReaderCorpus, SpreadsheetMlWithTwoSheetsOfOneNameIsRefused) {
  const std::string head =
      R"(<?xml version="1.0"?><Workbook xmlns="urn:schemas-microsoft-com:office:spreadsheet" )"
      R"(xmlns:ss="urn:schemas-microsoft-com:office:spreadsheet">)";
  // The same text is added twice below, so the two sheets agree in name and content; the name
  // alone is enough for the refusal.
  const std::string sheet = R"(<Worksheet ss:Name="凭证"><Table><Row><Cell><Data ss:Type="String">a</Data></Cell></Row></Table></Worksheet>)";
  // Gets a cause of its own instead of Damaged, since the markup is well formed and either sheet
  // could be read by itself.
  run({
      {bytes_of(head + sheet + sheet + "</Workbook>"), FailureCause::RepeatedSheetName, "two sheets named 凭证"},
  });
}

}  // namespace
}  // namespace tabrivo::intake
