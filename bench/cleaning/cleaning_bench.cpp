// Cleaning a 500,000-row journal and a 500,000-row auxiliary detail request,
// against reading the same sheet. Each case writes its rows to an .xlsx,
// reads it with the sheet reader (timed: what read_excel_file does) and
// cleans the grid it read (timed: request JSON text in, as the transport
// hands it over, table stored). Prints both medians, their ratio and the
// peak memory, each case in a child process of its own so the cases do not
// share a high-water mark. The cleaning also runs with its row accounting
// (what the commands do), alternating with the plain runs, so the cost of
// counting the rows is a ratio of two medians taken side by side.
//
//   cleaning_bench [ROWS] [RUNS]      defaults 500000 and 3
#include <fmt/format.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "cleaning/cleaning_request.h"
#include "common/json.h"
#include "common/json_document.h"
#include "generation/ooxml/workbook.h"
#include "intake/sheet_reader.h"
#include "store/conversion_store.h"

namespace {

using tabrivo::Json;

// Current resident set in KiB.
long resident_kib() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.starts_with("VmRSS:")) return std::strtol(line.c_str() + 6, nullptr, 10);
  }
  return 0;
}

// A column-mapping record as the pages send it.
void append_mapping(std::string& out, const std::vector<std::string>& titles) {
  Json columns = Json::array();
  for (std::size_t position = 0; position < titles.size(); ++position) {
    columns.push_back({{"background", "#efefef"}, {"dataKey", position}, {"title", titles[position]},
                       {"label", titles[position] == "不适用" ? "其他" : "必选"}, {"width", 160},
                       {"padding", 0}, {"repeat", false}});
  }
  out += columns.dump();
}

// Cells look like a real export: two title rows, codes and dates as texts,
// amounts mostly as numbers and some as texts with separators, a few empty.
// Written as the first sheet of `path`.
void write_journal_like_sheet(const std::string& path, std::size_t rows, bool auxiliary) {
  static const char* const kSummaries[] = {"收到货款", "支付采购款", "计提本月工资",
                                            "报销差旅费", "结转销售成本", "银行手续费"};
  static const char* const kCodes[] = {"1001", "100201", "112201", "2202", "660201",
                                       "6001", "222101", "1403"};
  static const char* const kNames[] = {"库存现金", "银行存款-工行", "应收账款-客户",
                                       "应付账款", "管理费用-工资", "主营业务收入",
                                       "应交税费-应交增值税", "原材料"};
  const std::vector<std::string> header =
      auxiliary ? std::vector<std::string>{"日期", "年", "月", "凭证字", "凭证号", "摘要", "科目编码",
                                           "科目名称", "客户编码", "客户名称", "借方", "贷方",
                                           "类型编码", "类型名称"}
                : std::vector<std::string>{"日期", "年", "月", "凭证字", "凭证号", "摘要", "科目编码",
                                           "科目名称", "借方", "贷方", "制单人", "附件数"};
  tabrivo::generation::ooxml::Worksheet sheet("Sheet1");
  sheet.set_text(1, 1, auxiliary ? "辅助明细账" : "序时账");
  for (std::size_t column = 0; column < header.size(); ++column) {
    sheet.set_text(2, static_cast<std::uint32_t>(column + 1), header[column]);
  }
  for (std::size_t row = 0; row < rows; ++row) {
    const auto r = static_cast<std::uint32_t>(row + 3);
    const std::size_t voucher = row / 5 + 1;
    const int month = static_cast<int>(voucher * 12 / (rows / 5 + 1)) + 1;
    const std::size_t pick = (row * 7 + voucher) % 8;
    const double amount = static_cast<double>((row * 7919) % 1000000) / 100.0;
    std::uint32_t column = 1;
    sheet.set_text(r, column++, fmt::format("2022-{:02}-{:02}", month, row % 28 + 1));
    sheet.set_text(r, column++, "2022");
    sheet.set_text(r, column++, fmt::format("{:02}", month));
    sheet.set_text(r, column++, row % 50 == 0 ? "收" : "记");
    sheet.set_text(r, column++, std::to_string(voucher));
    sheet.set_text(r, column++, kSummaries[voucher % 6]);
    sheet.set_text(r, column++, kCodes[pick]);
    sheet.set_text(r, column++, kNames[pick]);
    if (auxiliary) {
      sheet.set_text(r, column++, fmt::format("K{:05}", row % 3000));
      sheet.set_text(r, column++, fmt::format("客户{}", row % 3000));
    }
    const bool debit = row % 2 == 0;
    const auto amount_column = debit ? column : column + 1;
    if (row % 10 == 3) {
      sheet.set_text(r, amount_column, fmt::format("{:.2f}", amount));
    } else {
      sheet.set_number(r, amount_column, amount);
    }
    sheet.set_number(r, debit ? column + 1 : column, 0);
    column += 2;
    if (auxiliary) {
      sheet.set_text(r, column++, "1000");
      sheet.set_text(r, column++, "客商辅助");
    } else {
      sheet.set_text(r, column++, "张三");
    }
  }
  tabrivo::generation::ooxml::Workbook workbook;
  workbook.append_sheet(std::move(sheet));
  workbook.save(path);
}

// The cleaning request the mapping page sends with the grid it received.
std::string request_text(std::string grid_json, bool auxiliary) {
  std::string out = R"({"data":)";
  out += grid_json;
  out += R"(,"columns":)";
  append_mapping(out, auxiliary
                          ? std::vector<std::string>{"记账时间", "会计年", "会计月", "凭证种类",
                                                     "凭证编号", "业务说明", "科目编号", "科目名称",
                                                     "核算项目ID", "核算项目名称", "借方发生额",
                                                     "贷方发生额", "核算项目类型编号",
                                                     "核算项目类型名称"}
                          : std::vector<std::string>{"记账时间", "会计年", "会计月", "凭证种类",
                                                     "凭证编号", "业务说明", "科目编号", "科目名称",
                                                     "借方发生额", "贷方发生额", "不适用", "不适用"});
  out += R"(,"clearing":{"year":2022,"account_num":"1000","account_name":"客商辅助",)"
         R"("before_num":2,"after_num":0,"column_name":"业务说明","keywords":"合计#小计"},)"
         R"("selectType":"余额分借贷两列","filePath":"/data/book.xlsx"})";
  return out;
}

struct CaseResult {
  double read_median_seconds = 0;
  double median_seconds = 0;
  double counted_median_seconds = 0;  // with the row accounting
  double parse_seconds = 0;
  std::size_t json_bytes = 0;
  long base_kib = 0;
  long peak_kib = 0;
  long parsed_kib = 0;  // resident after the first parse
  std::size_t stored_rows = 0;
};

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// Runs `work` in a child process, so that its memory high-water mark is its
// own, and reads its result back through a pipe.
template <typename Result, typename Work>
Result in_child(Work work) {
  int pipe_ends[2];
  if (pipe(pipe_ends) != 0) std::exit(1);
  const pid_t child = fork();
  if (child == 0) {
    close(pipe_ends[0]);
    const Result result = work();
    if (write(pipe_ends[1], &result, sizeof result) != sizeof result) std::_Exit(1);
    std::_Exit(0);
  }
  close(pipe_ends[1]);
  Result result{};
  if (read(pipe_ends[0], &result, sizeof result) != sizeof result) {
    std::fprintf(stderr, "cleaning_bench: a child process did not report\n");
    std::exit(1);
  }
  close(pipe_ends[0]);
  waitpid(child, nullptr, 0);
  return result;
}

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Reads the sheet `runs` times; keeps the grid in `grid_path` for the cleaning.
double median_read_seconds(const std::string& sheet_path, const std::string& grid_path, int runs) {
  std::vector<double> seconds;
  std::string grid;
  for (int run = 0; run < runs; ++run) {
    const auto start = std::chrono::steady_clock::now();
    grid = tabrivo::intake::read_sheet_grid_json(sheet_path, "Sheet1");
    seconds.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  std::ofstream(grid_path, std::ios::binary) << grid;
  return median(seconds);
}

CaseResult clean_case(const std::string& grid_path, bool auxiliary, int runs) {
  const std::string text = request_text(read_file(grid_path), auxiliary);
  CaseResult result;
  result.json_bytes = text.size();
  result.base_kib = resident_kib();

  std::vector<double> seconds;
  std::vector<double> counted_seconds;
  for (int run = 0; run < 2 * runs; ++run) {
    const bool counted = run % 2 == 1;
    tabrivo::store::ConversionStore store;
    const auto start = std::chrono::steady_clock::now();
    const auto document = tabrivo::common::JsonDocument::parse(text);
    const auto parsed = std::chrono::steady_clock::now();
    if (run == 0) result.parsed_kib = resident_kib();
    const auto root = document->root().get_object().value();
    const tabrivo::cleaning::CleaningRequest request{
        std::make_shared<tabrivo::common::JsonGridRows>(root["data"].get_array().value()), root["columns"].get_array().value(),
        root["clearing"].get_object().value(), std::string(root["selectType"].get_string().value())};
    tabrivo::common::RowAccount account;
    auto table = counted ? (auxiliary ? tabrivo::cleaning::run_aux_detail_cleaning(request, account)
                                      : tabrivo::cleaning::run_journal_cleaning(request, account))
                         : (auxiliary ? tabrivo::cleaning::run_aux_detail_cleaning(request)
                                      : tabrivo::cleaning::run_journal_cleaning(request));
    result.stored_rows = table.row_count();
    if (auxiliary) {
      store.store_aux_detail("/data/book.xlsx", std::move(table));
    } else {
      store.store_journal("/data/book.xlsx", std::move(table));
    }
    const auto end = std::chrono::steady_clock::now();
    (counted ? counted_seconds : seconds).push_back(std::chrono::duration<double>(end - start).count());
    result.parse_seconds = std::chrono::duration<double>(parsed - start).count();
  }
  result.median_seconds = median(seconds);
  result.counted_median_seconds = median(counted_seconds);
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  result.peak_kib = usage.ru_maxrss;
  return result;
}

// Writing, reading and cleaning each run in a process of their own.
CaseResult run_case(bool auxiliary, std::size_t rows, int runs) {
  char folder_template[] = "/tmp/cleaning-bench-XXXXXX";
  if (!mkdtemp(folder_template)) std::exit(1);
  const std::string folder = folder_template;
  const std::string sheet_path = folder + "/book.xlsx";
  const std::string grid_path = folder + "/grid.json";
  in_child<int>([&] {
    write_journal_like_sheet(sheet_path, rows, auxiliary);
    return 0;
  });
  const double read_seconds =
      in_child<double>([&] { return median_read_seconds(sheet_path, grid_path, runs); });
  CaseResult result = in_child<CaseResult>([&] { return clean_case(grid_path, auxiliary, runs); });
  result.read_median_seconds = read_seconds;
  std::remove(sheet_path.c_str());
  std::remove(grid_path.c_str());
  rmdir(folder_template);
  return result;
}

}  // namespace

int main(int argc, char** argv) {
  const std::size_t rows = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 500000;
  const int runs = argc > 2 ? std::atoi(argv[2]) : 3;
  fmt::print("cleaning {} rows against reading the same sheet, medians of {} runs\n", rows, runs);
  fmt::print("{:<18}{:>9}{:>10}{:>9}{:>9}{:>10}{:>13}{:>11}{:>15}{:>14}{:>11}{:>16}\n", "case", "JSON MB",
             "rows out", "read s", "parse s", "clean s", "clean/read", "parsed MB", "peak extra MB",
             "extra / JSON", "counted s", "counted/clean");
  for (const bool auxiliary : {false, true}) {
    const CaseResult r = run_case(auxiliary, rows, runs);
    const double json_mb = static_cast<double>(r.json_bytes) / 1e6;
    const double extra_mb = static_cast<double>(r.peak_kib - r.base_kib) * 1024.0 / 1e6;
    const double parsed_mb = static_cast<double>(r.parsed_kib - r.base_kib) * 1024.0 / 1e6;
    fmt::print("{:<18}{:>9.1f}{:>10}{:>9.3f}{:>9.3f}{:>10.3f}{:>13.2f}{:>11.1f}{:>15.1f}{:>14.2f}{:>11.3f}{:>16.3f}\n",
               auxiliary ? "auxiliary detail" : "journal", json_mb, r.stored_rows,
               r.read_median_seconds, r.parse_seconds, r.median_seconds,
               r.median_seconds / r.read_median_seconds, parsed_mb, extra_mb, extra_mb / json_mb,
               r.counted_median_seconds, r.counted_median_seconds / r.median_seconds);
  }
  fmt::print("read = the sheet reader on the .xlsx (grid JSON out); clean = request JSON in,\n"
             "table stored (the goal is clean/read below 0.5); parsed = resident growth once\n"
             "the document is parsed; peak extra = highest resident memory minus the memory\n"
             "held with only the request text; counted = the same cleaning with its row\n"
             "accounting, runs alternating with the plain ones\n");
  return 0;
}
