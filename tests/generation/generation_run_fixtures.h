// Fixtures of the generation-run tests: cleaned tables built by hand in the
// column orders the cleanings produce, and a run on a store of them that
// records its events.
#pragma once

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "common/domain_texts.h"
#include "generation/generation_run.h"
#include "generation/ooxml/cell_ref.h"
#include "store/conversion_store.h"
#include "workbook_test_support.h"

namespace tabrivo::generation::testing {

using table::Column;
using table::Table;
using Texts = std::vector<std::optional<std::string>>;
using Floats = std::vector<std::optional<double>>;
using Ints = std::vector<std::optional<std::int32_t>>;

// The run hands its events to a callback, and the fixture stores each one as this value so that
// whole events can be compared with EXPECT_EQ after the run has ended.
struct Event {
  RunEvent kind;
  std::string text;
  bool operator==(const Event&) const = default;
};

// GoogleTest uses this to print an event when a comparison fails; the kind appears as its enum
// number, so a mismatch reads like "2:text".
inline std::ostream& operator<<(std::ostream& out, const Event& event) {
  return out << static_cast<int>(event.kind) << ":" << event.text;
}

// Fixed end of the completeness error. The expected message is "缺少", then the names of the missing
// tables, then this text, and it has to match the run's wording character for character.
inline const std::string kMissingTail = "的数据，请根据文件选择目标数据表类型，设置完成对应关系并确定，等待数据处理完成后重试！";

// Builds one row per account with codes counting up from 1001. With with_error set, the rows of
// even index lose their 期初数, which the run marks as errors. Sheet data begins at row 5, so 3 rows
// give marks on sheet rows 5 and 7 (indexes 0 and 2).
inline Table balance_table(std::size_t rows = 1, bool with_error = false) {
  Texts codes, names, directions;
  Floats amounts;
  for (std::size_t i = 0; i < rows; ++i) {
    codes.push_back(std::to_string(1001 + i));
    names.push_back("科目" + std::to_string(i));
    directions.push_back("借");
    amounts.push_back(with_error && i % 2 == 0 ? std::optional<double>() : std::optional<double>(1.0));
  }
  return Table({Column::texts("科目编号", codes), Column::texts("科目名称", names),
                Column::texts("借贷方向", directions), Column::floats("期初数", amounts),
                Column::floats("借方发生额", Floats(rows, 0.0)), Column::floats("贷方发生额", Floats(rows, 0.0)),
                Column::floats("期末数", Floats(rows, 1.0))});
}

// Cleaned journal lines: voucher v (as text) with line numbers from 1, and
// the comparison key "k{voucher}-{line}".
struct Line {
  std::string voucher;
  std::int32_t number;
};

// Only the voucher, the line number and the key built from them differ between lines. The lines
// keep the order given, so a test can pass them unsorted to exercise the run's sorting. Both
// amount columns share one list of 1.0.
inline Table journal_table(const std::vector<Line>& lines) {
  Texts dates, years, months, kinds, vouchers, memos, codes, keys;
  Floats amounts;
  Ints numbers;
  for (const auto& line : lines) {
    dates.push_back("2023-01-01");
    years.push_back("2023");
    months.push_back("01");
    kinds.push_back("记");
    vouchers.push_back(line.voucher);
    memos.push_back("摘要");
    codes.push_back("1001");
    amounts.push_back(1.0);
    numbers.push_back(line.number);
    keys.push_back("k" + line.voucher + "-" + std::to_string(line.number));
  }
  return Table({Column::texts("记账时间", dates), Column::texts("会计年", years),
                Column::texts("会计月", months), Column::texts("凭证种类", kinds),
                Column::texts("凭证编号", vouchers), Column::texts("业务说明", memos),
                Column::texts("科目编号", codes), Column::floats("借方发生额", amounts),
                Column::floats("贷方发生额", amounts), Column::ints("编号", numbers),
                Column::texts("比较", keys)});
}

// `count` lines in vouchers of ten lines each, voucher numbers zero-padded so
// text order is voucher order.
inline Table long_journal(std::size_t count) {
  std::vector<Line> lines;
  for (std::size_t i = 0; i < count; ++i) {
    lines.push_back({fmt::format("{:06}", i / 10), static_cast<std::int32_t>(i % 10 + 1)});
  }
  return journal_table(lines);
}

// One row per given code; the other columns are constant, so the code is what tells rows apart in
// the output.
inline Table aux_balance_table(const std::vector<std::string>& codes) {
  const std::size_t rows = codes.size();
  Texts code_values(codes.begin(), codes.end());
  return Table({Column::texts("科目编号", code_values), Column::texts("核算项目类型编号", Texts(rows, "01")),
                Column::texts("核算项目类型名称", Texts(rows, "客户")),
                Column::texts("核算项目编号", Texts(rows, "C1")),
                Column::texts("核算项目名称", Texts(rows, "甲")), Column::floats("期初数", Floats(rows, 1.0)),
                Column::floats("借方发生额", Floats(rows, 1.0)), Column::floats("贷方发生额", Floats(rows, 1.0)),
                Column::floats("期末数", Floats(rows, 1.0))});
}

// Auxiliary detail lines whose 比较 are the given keys.
inline Table aux_detail_table(const std::vector<std::string>& keys, const std::vector<std::string>& vouchers = {}) {
  // The number of keys sets the length of the columns, so a non-empty voucher list needs exactly
  // one entry per key.
  const std::size_t rows = keys.size();
  Texts key_values(keys.begin(), keys.end());
  // Without vouchers, all lines share "000001". That is enough where only the key matters, since
  // matching goes by 比较 and the voucher only affects the order of the result.
  Texts voucher_values = vouchers.empty() ? Texts(rows, "000001") : Texts(vouchers.begin(), vouchers.end());
  std::vector<Column> columns = {Column::texts("记账时间", Texts(rows, "2023-01-01")),
                                 Column::texts("会计年", Texts(rows, "2023")),
                                 Column::texts("会计月", Texts(rows, "01")),
                                 Column::texts("凭证种类", Texts(rows, "记")),
                                 Column::texts("凭证编号", voucher_values),
                                 Column::texts("业务说明", Texts(rows, "摘要")),
                                 Column::texts("科目编号", Texts(rows, "1122")),
                                 Column::texts("核算项目类型编号", Texts(rows, "01")),
                                 Column::texts("核算项目类型名称", Texts(rows, "客户")),
                                 Column::texts("核算项目ID", Texts(rows, "C1")),
                                 Column::texts("核算项目名称", Texts(rows, "甲")),
                                 Column::floats("借方发生额", Floats(rows, 1.0)),
                                 Column::floats("贷方发生额", Floats(rows, 0.0)),
                                 Column::texts("比较", key_values)};
  return Table(std::move(columns));
}

// Runs a generation against a real store and real folders, then reads the written workbooks back.
// A test fills store_, adjusts options_ if needed, calls run() and checks the returned events and
// the files in dir_.
class GenerationRun : public ::testing::Test {
 protected:
  // The file name is a pattern: the run puts "-1", "-2" and so on before the extension. The object
  // from lock_for_generation is a temporary of the call statement, so it is gone before run()
  // returns and the store can be changed again.
  std::vector<Event> run(std::string_view style = domain::kStyleSigned, std::string file = "前端数据.xlsx") {
    std::vector<Event> events;
    // The callback receives a string_view, which owns nothing, so the text is copied into the
    // event to stay valid after the callback returns.
    run_generation(store_.lock_for_generation(), style, (dir_.path() / file).string(),
                   [&](RunEvent kind, std::string_view text) { events.push_back({kind, std::string(text)}); },
                   options_);
    return events;
  }

  std::vector<std::string> progress_texts(const std::vector<Event>& events) {
    std::vector<std::string> texts;
    for (const auto& event : events) {
      if (event.kind == RunEvent::Progress) texts.push_back(event.text);
    }
    return texts;
  }

  ooxml::Workbook output(std::size_t n) {
    // Output files count from 1. The base name is the default of run(), so a test that passes
    // another file name cannot read its result through this helper.
    return ooxml::Workbook::read_file(dir_.path() / fmt::format("前端数据-{}.xlsx", n));
  }

  std::string text_at(const ooxml::Workbook& book, std::string_view sheet, std::string_view address) {
    const auto ref = ooxml::parse_cell_ref(address);
    const auto cell = book.sheet(sheet).cell(ref.row, ref.column);
    // An absent cell and a cell with empty text both give "", so this cannot tell them apart.
    return cell ? std::string(cell->text) : std::string();
  }

  std::vector<std::string> output_files() {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir_.path())) {
      // The names contain Chinese characters. Going through u8string gives UTF-8 whatever the
      // platform's narrow encoding is, which matches the literals they are compared with.
      const std::u8string name = entry.path().filename().u8string();
      names.emplace_back(name.begin(), name.end());
    }
    // directory_iterator returns entries in no defined order, so the names are sorted to make
    // comparison with a fixed list possible.
    std::sort(names.begin(), names.end());
    return names;
  }

  // Receives the output files. The template goes to a folder of its own, temp_, so that
  // output_files() does not list it among the results.
  TempDir dir_;
  TempDir temp_;
  store::ConversionStore store_;
  // The initializer reads temp_, so temp_ must stay declared before this member; members are
  // initialized in declaration order.
  RunOptions options_ = [this] {
    RunOptions options;
    // No waiting at the end of a run, which keeps tests with several runs quick.
    options.final_pause = std::chrono::milliseconds(0);
    options.temp_directory = temp_.path();
    options.save.threads = 1;
    return options;
  }();
};

}  // namespace tabrivo::generation::testing
