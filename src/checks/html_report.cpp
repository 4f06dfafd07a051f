/*
 * Builds the check report as one HTML string and writes it to disk as a separate step. html_report
 * puts down the head, a summary and the output files, then lets append_check and append_rows add
 * one block per check and per row account. The string only grows, so the order of the calls is the
 * order on the page. Source texts pass through escaped on the way in. write_report takes the
 * finished string and commits the file only once every byte is written.
 */
#include "checks/html_report.h"

#include <fmt/format.h>

#include <cmath>
#include <cstdio>
#include <stdexcept>

#include "common/temporary_beside.h"

namespace tabrivo::checks {
namespace {

// Five replacements are the whole of escaping text and attribute values;
// a templating library would bring far more than this page needs.
std::string escaped(std::string_view text) {
  // Works byte by byte, which leaves Chinese text whole: the bytes of a multi-byte UTF-8 character
  // never equal one of these five ASCII signs.
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&#39;";
        break;
      // Each character is replaced once in a single pass, so the "&" of an entity just added is
      // not escaped again.
      default:
        out += c;
    }
  }
  return out;
}

std::string_view status_label(Status status) {
  switch (status) {
    case Status::Pass:
      return "通过";
    case Status::Warning:
      return "警告";
    case Status::Fail:
      return "未通过";
    case Status::NotChecked:
      return "未核对";
  }
  // A value outside the enum is shown as failed, not as passed.
  return "未通过";
}

// The status selectors must equal the names status_name returns, since append_check uses that name
// as the class; a new status needs a colour here.
constexpr std::string_view kStyle = R"(
body{font-family:"Noto Sans CJK SC","Microsoft YaHei",sans-serif;margin:2em;color:#222}
h1{font-size:1.4em}h2{font-size:1.15em;margin-top:1.6em}
table{border-collapse:collapse;margin:.4em 0 1em;font-size:.9em}
th,td{border:1px solid #bbb;padding:.25em .6em;text-align:left;vertical-align:top}
th{background:#f0f0f0}
.pass{color:#1a7f37}.warning{color:#9a6700}.fail{color:#cf222e}.not_checked{color:#6e7781}
.status{font-weight:bold;white-space:nowrap}
.check{border-top:1px solid #ddd;padding-top:.5em}
.num{text-align:right;font-variant-numeric:tabular-nums}
@media print{body{margin:0}.check{break-inside:avoid}}
)";

std::string amount(double value) {
  // Rounds before formatting so that -0.004 prints as 0.00 and not as -0.00.
  const double rounded = std::round(value * 100) / 100;
  return fmt::format("{:.2f}", rounded == 0 ? 0.0 : rounded);
}

void append_check(std::string& out, const Check& check) {
  // Goes into the class attribute unescaped, because it is a fixed name and not text from a sheet.
  const std::string_view status = status_name(check.status);
  out += fmt::format(R"(<div class="check"><h2><span class="status {}">[{}]</span> {}</h2><p>{}</p>)",
                     status, status_label(check.status), escaped(check.title), escaped(check.finding));
  if (!check.examples.empty()) {
    out += "<table><tr><th>文件</th><th>工作表</th><th>行号</th><th>科目编号</th><th>金额</th></tr>";
    for (const auto& example : check.examples) {
      // Row 0 means the sheet row is unknown, and the cell stays blank.
      out += fmt::format("<tr><td>{}</td><td>{}</td><td class=\"num\">{}</td><td>{}</td><td>{}</td></tr>",
                         escaped(example.file), escaped(example.sheet),
                         example.row > 0 ? fmt::format("{}", example.row) : std::string(),
                         escaped(example.code), escaped(example.amounts));
    }
    out += "</table>";
    // cases counts all findings while examples may hold fewer; with 25 cases and 10 examples the
    // line says that 25 were found and the first 10 are listed.
    if (check.cases > check.examples.size()) {
      out += fmt::format("<p>共{}处，只列出前{}处。</p>", check.cases, check.examples.size());
    }
  }
  out += "</div>\n";
}

void append_rows(std::string& out, const common::RowAccount& account) {
  // The sheet name and its comma appear only when there is a name, so the brackets never end in a
  // stray comma.
  out += fmt::format("<h2>{}（{}{}）</h2>", escaped(account.file), escaped(account.sheet_type),
                     account.sheet.empty() ? std::string() : "，" + escaped(account.sheet));
  // Five columns; each row added below has to fill all five, with empty cells where a figure does
  // not apply.
  out += "<table><tr><th>项目</th><th class=\"num\">行数</th><th>行号（前几行）</th>"
         "<th class=\"num\">借方发生额</th><th class=\"num\">贷方发生额</th></tr>";
  out += fmt::format("<tr><td>工作表行数</td><td class=\"num\">{}</td><td></td><td></td><td></td></tr>",
                     account.rows_in_sheet);
  for (const auto& entry : account.removed) {
    std::string rows;
    // The separator goes before every number but the first: rows 5, 9 and 12 give "5、9、12".
    for (const auto row : entry.first_rows) rows += (rows.empty() ? "" : "、") + fmt::format("{}", row);
    // Marks that more rows were removed than are listed, as with a count of 8 and three row
    // numbers.
    if (entry.count > entry.first_rows.size()) rows += "…";
    out += fmt::format(
        "<tr><td>剔除：{}</td><td class=\"num\">{}</td><td>{}</td><td class=\"num\">{}</td><td class=\"num\">{}</td></tr>",
        escaped(entry.rule), entry.count, rows, amount(entry.amounts.debit), amount(entry.amounts.credit));
  }
  out += fmt::format(
      "<tr><td>读入（表头表尾之间）</td><td></td><td></td><td class=\"num\">{}</td><td class=\"num\">{}</td></tr>",
      amount(account.read.debit), amount(account.read.credit));
  out += fmt::format(
      "<tr><th>写入</th><th class=\"num\">{}</th><th></th><th class=\"num\">{}</th><th class=\"num\">{}</th></tr>",
      account.rows_written, amount(account.written.debit), amount(account.written.credit));
  // Shown below the written amounts for comparison. A sheet without a total row gets no line, not
  // one of zeros.
  if (account.total_row) {
    out += fmt::format(
        "<tr><td>表内合计行</td><td></td><td>{}</td><td class=\"num\">{}</td><td class=\"num\">{}</td></tr>",
        account.total_row_number, amount(account.total_row->debit), amount(account.total_row->credit));
  }
  if (account.period) {
    // The title cell the period check read, escaped like every source text.
    const auto origin = account.period->origin;
    // Any origin that is neither file name nor sheet name is labelled as the title row.
    const std::string_view label = origin == common::PeriodOrigin::FileName    ? "文件名注明的期间"
                                   : origin == common::PeriodOrigin::SheetName ? "工作表名注明的期间"
                                                                               : "标题行注明的期间";
    // The text spans both amount columns, which keeps the row at five. The row number is blank
    // unless it is above 0.
    out += fmt::format("<tr><td>{}</td><td></td><td>{}</td><td colspan=\"2\">{}</td></tr>", label,
                       account.period->sheet_row > 0 ? fmt::format("{}", account.period->sheet_row) : std::string(),
                       escaped(account.period->text));
  }
  out += "</table>\n";
}

}  // namespace

// The stem is used as given, so it must already be fit for a file name: "A" gives "A-检查报告.html".
std::string report_file_name(std::string_view stem) { return fmt::format("{}-检查报告.html", stem); }

std::string html_report(const ReportContent& content) {
  // The policy lets the page load nothing and run no scripts; inline styles are the one exception,
  // needed for the style block below.
  std::string out = "<!DOCTYPE html>\n<html lang=\"zh-CN\"><head><meta charset=\"utf-8\">"
                    "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; style-src 'unsafe-inline'\">"
                    "<title>检查报告</title><style>";
  // Appended directly and not through fmt, which would take the braces of the CSS for
  // placeholders.
  out += kStyle;
  out += "</style></head><body>\n";
  out += fmt::format("<h1>{}</h1><p>生成时间（UTC）：{}</p>\n", escaped(content.heading),
                     escaped(content.generated_at));
  // A null pointer means there are no results to sum up, and the line is left out instead of
  // showing zeros.
  if (content.checks != nullptr) {
    const CheckCounts counts = count_statuses(*content.checks);
    out += fmt::format("<p>通过 {} 项，警告 {} 项，未通过 {} 项，未核对 {} 项。</p>\n", counts.passed,
                       counts.warnings, counts.failed, counts.not_checked);
  }
  if (!content.outputs.empty()) {
    out += "<h2>输出文件</h2><ul>";
    for (const auto& name : content.outputs) out += fmt::format("<li>{}</li>", escaped(name));
    out += "</ul>\n";
  }
  // This heading and the next are written even when their pointer is null, leaving the section
  // empty.
  out += "<h1>检查</h1>\n";
  if (content.checks != nullptr) {
    for (const auto& check : *content.checks) append_check(out, check);
  }
  out += "<h1>行数核对</h1>\n";
  if (content.accounts != nullptr) {
    for (const auto& account : *content.accounts) append_rows(out, account);
  }
  out += "</body></html>\n";
  return out;
}

// Throws if not all bytes could be written, and then commit() is not reached.
void write_report(const std::filesystem::path& target, std::string_view html) {
  common::TemporaryBeside temporary(target);
  // With an item size of 1, fwrite returns the number of bytes, which can be compared with the
  // length directly.
  if (std::fwrite(html.data(), 1, html.size(), temporary.file()) != html.size()) {
    throw std::runtime_error("writing the check report failed");
  }
  temporary.commit();
}

}  // namespace tabrivo::checks
