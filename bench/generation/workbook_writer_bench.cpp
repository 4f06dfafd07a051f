// Writes one import workbook with three voucher sheets of 190,000 rows each
// (texts, amounts with "0.00", one lookup formula per row) with our package
// layer and with libxlsxwriter, and deflates the peer's sheet XML alone to
// show the floors (compression time only, one buffer per sheet). Every writer runs in a child process so that its peak
// memory is its own. Prints medians and ratios against libxlsxwriter's
// constant_memory mode, all measured in this one run.
//
//   bench_workbook_writer [--rows N] [--runs N] [--dir PATH] [--only ours] [--level N]
#include <libdeflate.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xlsxwriter.h>
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "generation/import_format.h"
#include "generation/import_templates.h"
#include "generation/ooxml/workbook.h"
#include "zip/zip_archive.h"

namespace {

using Clock = std::chrono::steady_clock;
using tabrivo::generation::ooxml::Workbook;
using tabrivo::generation::ooxml::Worksheet;

// Both writers and sheet_xml_of use this count, so the floors compress the sheets the peer wrote.
constexpr int kSheets = 3;
// Kept without a leading equals sign; see formula(), which joins these pieces.
constexpr const char* kFormulaHead = "IF(L";
constexpr const char* kFormulaRef = "'D:\\账套\\2023\\[前端数据-1.xlsx]科目余额表-1'!";

// make_line picks from this list and from kAccounts with % 10, so both need at least ten entries,
// and entries past the tenth would not be used.
const char* const kDescriptions[] = {"收到货款", "支付供应商货款", "计提本月工资", "报销差旅费用", "银行手续费",
                                     "结转本月成本", "采购原材料一批", "销售商品收入", "缴纳增值税", "预付房租"};
const char* const kAccounts[] = {"1001", "1002", "100201", "1122", "1403", "2202", "2211", "222101", "6001", "6602"};

// The text of column `col` (1-based, voucher layout) in line `line` (0-based).
struct Line {
  // Fixed buffers keep a line free of heap allocations. They have room for the longest values: a
  // 32-bit line number takes 10 digits and the terminator, a date 10 characters and the
  // terminator, and the one kind character 3 bytes in UTF-8.
  char number[16], date[16], year[8], month[8], kind[8], voucher[16], entry[8], account[16];
  // Points into kDescriptions, which lives for the whole program, so a Line can be copied freely.
  const char* description;
  double debit, credit;
};

Line make_line(std::uint32_t line) {
  Line out{};
  std::uint32_t state = line * 2654435761U + 12345U;
  const std::uint32_t month = line / 48000 % 12 + 1;
  std::snprintf(out.number, sizeof out.number, "%u", line + 1);
  std::snprintf(out.date, sizeof out.date, "2023-%02u-%02u", month, state % 28 + 1);
  std::snprintf(out.year, sizeof out.year, "2023");
  std::snprintf(out.month, sizeof out.month, "%u", month);
  std::snprintf(out.kind, sizeof out.kind, "记");
  std::snprintf(out.voucher, sizeof out.voucher, "%u", line / 4 + 1);
  std::snprintf(out.entry, sizeof out.entry, "%u", line % 4 + 1);
  // The account and the description use higher bits of the state than the day does, so the columns
  // do not simply repeat together.
  std::snprintf(out.account, sizeof out.account, "%s", kAccounts[(state >> 8) % 10]);
  out.description = kDescriptions[(state >> 16) % 10];
  const double amount = static_cast<double>(state % 1000000) / 100.0;
  out.debit = line % 2 == 0 ? amount : 0;
  out.credit = line % 2 == 0 ? 0 : amount;
  return out;
}

// For row 5 this gives IF(L5="","",INDEX(...C:C,MATCH(L5,...B:B,0))): an empty account code gives
// an empty name, otherwise an exact lookup in the balance sheet. The row is 1-based. There is no
// equals sign in front; write_peer adds one for libxlsxwriter.
std::string formula(std::uint32_t row) {
  const std::string r = std::to_string(row);
  return std::string(kFormulaHead) + r + "=\"\",\"\",INDEX(" + kFormulaRef + "C:C,MATCH(L" + r + "," + kFormulaRef +
         "B:B,0)))";
}

// Ours: copies of the template voucher sheet, filled column by column as the
// voucher writer does.
void write_ours(const std::filesystem::path& path, std::uint32_t rows, int level) {
  const auto start = Clock::now();
  const auto bytes = tabrivo::generation::template_for_style("余额以正负反应借贷方向");
  // Read takes a span over the template bytes, and `bytes` keeps them alive until the function
  // returns. Loading the template counts towards the fill time.
  const Workbook templates = Workbook::read(std::span<const std::uint8_t>(bytes->data(), bytes->size()));
  Workbook book;
  for (int sheet_number = 1; sheet_number <= kSheets; ++sheet_number) {
    // Each sheet starts as a fresh copy of the template's voucher sheet, so nothing filled in for
    // one sheet shows up in the next. The copy has to be renamed, since all three come from the
    // same name.
    Worksheet sheet = templates.copy_sheet(tabrivo::generation::kVoucherSheetName);
    sheet.rename("凭证表-" + std::to_string(sheet_number));
    const std::uint32_t first_line = static_cast<std::uint32_t>(sheet_number - 1) * rows;
    std::vector<Line> lines(rows);
    // The lines are built once and kept, because every column pass below goes over all of them
    // again.
    for (std::uint32_t idx = 0; idx < rows; ++idx) lines[idx] = make_line(first_line + idx);
    constexpr std::uint32_t kTextColumns[] = {2, 3, 4, 5, 6, 7, 8, 12};
    for (std::uint32_t column : kTextColumns) {
      for (std::uint32_t idx = 0; idx < rows; ++idx) {
        const Line& line = lines[idx];
        // Cells here are 1-based and the data starts in row 5, the same place as the peer's
        // 0-based row 4.
        const std::uint32_t row = idx + 5;
        switch (column) {
          case 2: sheet.set_text(row, column, line.date); break;
          case 3: sheet.set_text(row, column, line.year); break;
          case 4: sheet.set_text(row, column, line.month); break;
          case 5: sheet.set_text(row, column, line.kind); break;
          case 6: sheet.set_text(row, column, line.voucher); break;
          case 7: sheet.set_text(row, column, line.entry); break;
          case 8: sheet.set_text(row, column, line.description); break;
          // Only column 12 of kTextColumns gets here. A column added to that list needs its own
          // case, or it would be filled with account codes.
          default: sheet.set_text(row, column, line.account); break;
        }
      }
    }
    for (std::uint32_t column : {16U, 17U}) {
      for (std::uint32_t idx = 0; idx < rows; ++idx) {
        const Line& line = lines[idx];
        sheet.set_number(idx + 5, column, column == 16 ? line.debit : line.credit);
        sheet.set_number_format(idx + 5, column, "0.00");
        // The line number and the formula are written along with column 17 only, so each row gets
        // them once and not again in the pass for column 16.
        if (column == 17) {
          sheet.set_text(idx + 5, 1, line.number);
          // Column 13 is M, and its formula reads the account code that the passes above put in
          // column 12, L, of the same row.
          sheet.set_formula(idx + 5, 13, formula(idx + 5));
        }
      }
    }
    book.append_sheet(std::move(sheet));
  }
  tabrivo::generation::ooxml::SaveOptions options;
  options.compression_level = level;
  // Splits the time in two: everything before is filling cells, everything after is saving. The
  // split is printed only when the environment variable is set, and to stderr, so the result table
  // on stdout stays as it is.
  const auto filled = Clock::now();
  book.save(path, options);
  if (std::getenv("TABRIVO_BENCH_PHASES") != nullptr)
    std::fprintf(stderr, "ours: fill %.2f s, save %.2f s\n", std::chrono::duration<double>(filled - start).count(),
                 std::chrono::duration<double>(Clock::now() - filled).count());
}

// The peer writes rows in order (constant_memory needs that) with the same
// cells and the same header texts.
void write_peer(const std::filesystem::path& path, std::uint32_t rows, bool constant_memory) {
  lxw_workbook_options options{};
  // Without constant_memory libxlsxwriter holds all cells until the workbook is closed and shares
  // equal strings; with it, rows are flushed as they are passed and strings are written into the
  // sheet itself. That changes speed, memory and file size, so main measures both.
  options.constant_memory = constant_memory ? LXW_TRUE : LXW_FALSE;
  lxw_workbook* workbook = workbook_new_opt(path.c_str(), &options);
  lxw_format* amount = workbook_add_format(workbook);
  format_set_num_format(amount, "0.00");
  const char* headers[] = {"行号", "记账时间", "会计年", "会计月", "凭证种类", "凭证编号", "编号", "业务说明",
                           "附件张数", "外币种类", "汇率", "科目编号", "科目名称", "对方科目编码", "对方科目名称",
                           "借方发生额", "贷方发生额"};
  for (int sheet_number = 1; sheet_number <= kSheets; ++sheet_number) {
    const std::string name = "凭证表-" + std::to_string(sheet_number);
    lxw_worksheet* sheet = workbook_add_worksheet(workbook, name.c_str());
    for (lxw_col_t col = 0; col < std::size(headers); ++col) worksheet_write_string(sheet, 3, col, headers[col], nullptr);
    const std::uint32_t first_line = static_cast<std::uint32_t>(sheet_number - 1) * rows;
    std::vector<Line> lines(rows);
    for (std::uint32_t idx = 0; idx < rows; ++idx) lines[idx] = make_line(first_line + idx);
    for (std::uint32_t idx = 0; idx < rows; ++idx) {
      const Line& line = lines[idx];
      const lxw_row_t row = idx + 4;
      worksheet_write_string(sheet, row, 0, line.number, nullptr);
      worksheet_write_string(sheet, row, 1, line.date, nullptr);
      worksheet_write_string(sheet, row, 2, line.year, nullptr);
      worksheet_write_string(sheet, row, 3, line.month, nullptr);
      worksheet_write_string(sheet, row, 4, line.kind, nullptr);
      worksheet_write_string(sheet, row, 5, line.voucher, nullptr);
      worksheet_write_string(sheet, row, 6, line.entry, nullptr);
      worksheet_write_string(sheet, row, 7, line.description, nullptr);
      worksheet_write_string(sheet, row, 11, line.account, nullptr);
      // The row is 0-based here, while the formula needs the spreadsheet's number: for the first
      // line row is 4 and the formula reads L5.
      worksheet_write_formula(sheet, row, 12, ("=" + formula(row + 1)).c_str(), nullptr);
      worksheet_write_number(sheet, row, 15, line.debit, amount);
      worksheet_write_number(sheet, row, 16, line.credit, amount);
    }
  }
  // Most of the package work happens on closing, so it belongs to the measured time. Status 3
  // makes run_child end the benchmark.
  if (workbook_close(workbook) != LXW_NO_ERROR) std::exit(3);
}

// Needs a finished peer file at `path`. libxlsxwriter numbers the sheet parts from 1 in the order
// they were added; if a part cannot be extracted, value() throws.
std::vector<std::string> sheet_xml_of(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const tabrivo::zip::ZipArchive zip(bytes);
  std::vector<std::string> parts;
  for (int sheet = 1; sheet <= kSheets; ++sheet)
    parts.push_back(zip.extract("xl/worksheets/sheet" + std::to_string(sheet) + ".xml").value());
  return parts;
}

// Deflates the peer's sheet XML in one buffer per part; returns the seconds
// spent compressing (reading the file is not counted).
double deflate_floor(const std::filesystem::path& peer, bool use_zlib, int level) {
  const std::vector<std::string> parts = sheet_xml_of(peer);
  // The clock starts after the XML has been read and unpacked, but the output buffers below are
  // allocated within the measured time.
  const auto start = Clock::now();
  std::size_t total = 0;
  if (use_zlib) {
    for (const auto& part : parts) {
      // compress2 uses `size` both ways: it goes in as the room in the buffer and comes out as the
      // compressed length. compressBound gives enough room for any content, so one call per part
      // is enough.
      uLongf size = compressBound(static_cast<uLong>(part.size()));
      std::vector<Bytef> out(size);
      compress2(out.data(), &size, reinterpret_cast<const Bytef*>(part.data()), static_cast<uLong>(part.size()), level);
      total += size;
    }
  } else {
    libdeflate_compressor* compressor = libdeflate_alloc_compressor(level);
    for (const auto& part : parts) {
      std::vector<char> out(libdeflate_deflate_compress_bound(compressor, part.size()));
      // Returns 0 when the output does not fit, which the bound above rules out. This is raw
      // deflate, while compress2 adds a few bytes of zlib header and checksum per part.
      total += libdeflate_deflate_compress(compressor, part.data(), part.size(), out.data(), out.size());
    }
    libdeflate_free_compressor(compressor);
  }
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  if (total == 0) std::exit(4);
  return seconds;
}

// The seconds are measured inside the child around the work itself, so process start and exit are
// left out.
struct Measure {
  double seconds = 0;
  long peak_kib = 0;
};

// Runs `work` in a child, which reports the seconds it measured through a
// pipe; the child's own peak resident memory comes from wait4.
Measure run_child(const std::function<double()>& work) {
  int channel[2];
  if (pipe(channel) != 0) std::exit(2);
  const pid_t child = fork();
  if (child == 0) {
    const double seconds = work();
    // One double fits easily in the pipe's buffer, so the child can write it and exit without
    // waiting for the parent to read.
    if (write(channel[1], &seconds, sizeof seconds) != sizeof seconds) std::_Exit(5);
    std::_Exit(0);
  }
  // The parent must close its copy of the writing end before it reads. Otherwise a child that died
  // without reporting would leave the read waiting for ever, because the pipe would still have a
  // writer.
  close(channel[1]);
  Measure measure;
  // Waits until the child reports or ends. The -1 does not reach the table after a crash: the exit
  // status checked below stops the program first.
  if (read(channel[0], &measure.seconds, sizeof measure.seconds) != sizeof measure.seconds) measure.seconds = -1;
  close(channel[0]);
  int status = 0;
  rusage usage{};
  wait4(child, &status, 0, &usage);
  measure.peak_kib = usage.ru_maxrss;
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "a writer failed\n");
    std::exit(1);
  }
  return measure;
}

// For an even count this is the upper of the two middle values. It needs at least one value, so
// --runs must be 1 or more.
double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  std::uint32_t rows = 190000;
  int runs = 3;
  bool only_ours = false;
  // The default level is read from a default-made SaveOptions, so the benchmark follows the
  // package layer's own default when --level is not given.
  int level = tabrivo::generation::ooxml::SaveOptions{}.compression_level;
  std::filesystem::path dir = std::filesystem::temp_directory_path() / "tabrivo-bench-workbook";
  for (int idx = 1; idx + 1 < argc; idx += 2) {
    if (std::strcmp(argv[idx], "--rows") == 0) rows = static_cast<std::uint32_t>(std::stoul(argv[idx + 1]));
    if (std::strcmp(argv[idx], "--runs") == 0) runs = std::stoi(argv[idx + 1]);
    if (std::strcmp(argv[idx], "--dir") == 0) dir = argv[idx + 1];
    if (std::strcmp(argv[idx], "--level") == 0) level = std::stoi(argv[idx + 1]);
    if (std::strcmp(argv[idx], "--only") == 0) only_ours = std::strcmp(argv[idx + 1], "ours") == 0;
  }
  std::filesystem::create_directories(dir);
  // Writes the workbook once in this process, with no child, no peer and no table. The phase times
  // are still printed if their environment variable is set.
  if (only_ours) {
    write_ours(dir / "ours.xlsx", rows, level);
    return 0;
  }
  const auto peer_path = dir / "peer_constant_memory.xlsx";
  const auto peer_normal_path = dir / "peer_normal.xlsx";
  const auto ours_path = dir / "ours.xlsx";

  struct Entry {
    std::string name;
    std::function<double()> work;
    // An empty path marks a floor, which writes no file; the report then prints dashes in place of
    // a size.
    std::filesystem::path output;
    std::vector<double> times;
    long peak_kib = 0;
  };
  auto timed = [](const std::function<void()>& work) {
    const auto start = Clock::now();
    work();
    return std::chrono::duration<double>(Clock::now() - start).count();
  };
  // The order matters. Entry 0 is the base for the ratios, and it writes the file that the floors
  // read, so it has to run before them. The work functions hold references to rows, level and the
  // paths, which live until main returns.
  std::vector<Entry> entries = {
      {"libxlsxwriter constant_memory", [&] { return timed([&] { write_peer(peer_path, rows, true); }); }, peer_path,
       {}, 0},
      {"libxlsxwriter normal mode", [&] { return timed([&] { write_peer(peer_normal_path, rows, false); }); },
       peer_normal_path, {}, 0},
      {"ours, zlib " + std::to_string(level) + " on all cores",
       [&] { return timed([&] { write_ours(ours_path, rows, level); }); }, ours_path, {}, 0},
      {"floor: zlib 6, one thread", [&] { return deflate_floor(peer_path, true, 6); }, {}, {}, 0},
      {"floor: libdeflate 6, one thread", [&] { return deflate_floor(peer_path, false, 6); }, {}, {}, 0},
      {"floor: libdeflate 1, one thread", [&] { return deflate_floor(peer_path, false, 1); }, {}, {}, 0},
  };
  // Each round runs every entry once, so a slow spell of the machine is spread over the writers.
  // The files are overwritten each round, and the sizes reported below are those of the last one.
  for (int run = 0; run < runs; ++run) {
    for (auto& entry : entries) {
      const Measure measure = run_child(entry.work);
      entry.times.push_back(measure.seconds);
      entry.peak_kib = std::max(entry.peak_kib, measure.peak_kib);
    }
  }
  std::size_t xml_bytes = 0;
  for (const auto& part : sheet_xml_of(peer_path)) xml_bytes += part.size();
  std::printf("workbook: %d voucher sheets x %u rows; peer sheet XML %.0f MB; %d runs, medians\n", kSheets, rows,
              static_cast<double>(xml_bytes) / 1e6, runs);
  std::printf("%-34s %9s %7s %12s %9s %10s\n", "writer", "median s", "ratio", "file bytes", "size", "peak MiB");
  // Times and sizes are shown relative to constant_memory mode, whose own row therefore reads 1.00
  // in both columns.
  const double base_time = median(entries[0].times);
  const double base_size = static_cast<double>(std::filesystem::file_size(entries[0].output));
  for (const auto& entry : entries) {
    const double time = median(entry.times);
    // The floors hold all the sheet XML in memory while they compress, so their peak says nothing
    // about a writer and is replaced by a note.
    if (entry.output.empty()) {
      std::printf("%-34s %9.2f %7.2f %12s %9s %10s\n", entry.name.c_str(), time, time / base_time, "-", "-",
                  "(XML held)");
    } else {
      const auto size = std::filesystem::file_size(entry.output);
      std::printf("%-34s %9.2f %7.2f %12ju %9.2f %10.0f\n", entry.name.c_str(), time, time / base_time,
                  static_cast<std::uintmax_t>(size), static_cast<double>(size) / base_size,
                  static_cast<double>(entry.peak_kib) / 1024.0);
    }
  }
  return 0;
}
