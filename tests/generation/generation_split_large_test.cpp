// Splitting at the real sheet limit of 190,000 rows: sheet names per output
// file and the first and last running numbers. Slower than the other tests
// (hundreds of thousands of rows are written and saved), so it has a suite of
// its own.
#include "generation_run_fixtures.h"

namespace tabrivo::generation {
namespace {

using namespace testing;  // NOLINT: the run fixtures

class GenerationSplitLarge : public GenerationRun {
 protected:
  GenerationSplitLarge() { options_.save.threads = 0; }

  // The last row of a sheet and its first and last running numbers ("" when
  // the sheet has no data rows).
  struct SheetFacts {
    std::uint32_t last_row;
    std::string first;
    std::string last;
    bool operator==(const SheetFacts&) const = default;
  };

  SheetFacts facts(const ooxml::Workbook& book, const std::string& sheet) {
    const auto last_row = book.sheet(sheet).last_row();
    return {last_row, text_at(book, sheet, "A5"), text_at(book, sheet, fmt::format("A{}", last_row))};
  }
};

struct JournalCase {
  std::size_t lines;
  std::vector<std::vector<std::string>> files;
  std::string last_sheet;
  std::uint32_t last_row;
  std::string first_number;  // A5 of the last sheet ("" when it has no data)
  std::string last_number;   // A of its last row
};

// Keeps test names and failure messages readable.
void PrintTo(const JournalCase& c, std::ostream* out) { *out << c.lines << " journal lines"; }

const std::string kB = "科目余额表-1", kA = "核算项目余额表-1", kD = "核算项目明细表-1";

class JournalSplit : public GenerationSplitLarge, public ::testing::WithParamInterface<JournalCase> {};

TEST_P(JournalSplit, SheetsAndFiles) {
  const JournalCase& c = GetParam();
  store_.store_balance(balance_table());
  store_.store_journal("j.xls", long_journal(c.lines));
  const auto events = run();
  ASSERT_EQ(events.back().kind, RunEvent::CleanFinish) << events.back().text;
  ASSERT_EQ(output_files().size(), c.files.size() + 1);  // and the check report
  for (std::size_t n = 1; n <= c.files.size(); ++n) EXPECT_EQ(output(n).sheet_names(), c.files[n - 1]);
  EXPECT_EQ(facts(output(c.files.size()), c.last_sheet), (SheetFacts{c.last_row, c.first_number, c.last_number}));
}

INSTANTIATE_TEST_SUITE_P(
    AtTheRowLimit, JournalSplit,
    ::testing::Values(
        JournalCase{189999, {{kB, "凭证表-1", kA, kD}}, "凭证表-1", 190003, "1", "189999"},
        JournalCase{190000, {{kB, "凭证表-1", "凭证表-2", kA, kD}}, "凭证表-2", 4, "", "行号"},
        JournalCase{400000, {{kB, "凭证表-1", "凭证表-2", "凭证表-3", kA, kD}}, "凭证表-3", 20004, "380001", "400000"},
        JournalCase{600000, {{kB, "凭证表-1", "凭证表-2", "凭证表-3"}, {"凭证表-4", kA, kD}}, "凭证表-4", 30004,
                    "570001", "600000"}),
    [](const ::testing::TestParamInfo<JournalCase>& param_info) { return fmt::format("Lines{}", param_info.param.lines); });

TEST_F(GenerationSplitLarge, AuxDetailOfFourHundredThousandLinesTakesTwoFiles) {
  constexpr std::size_t kLines = 400000;
  std::vector<Line> lines;
  std::vector<std::string> keys;
  std::vector<std::string> vouchers;
  lines.reserve(kLines);
  keys.reserve(kLines);
  for (std::size_t i = 0; i < kLines; ++i) {
    const std::string voucher = fmt::format("{:06}", i / 10);
    const auto number = static_cast<std::int32_t>(i % 10 + 1);
    lines.push_back({voucher, number});
    keys.push_back("k" + voucher + "-" + std::to_string(number));
    vouchers.push_back(voucher);
  }
  store_.store_balance(balance_table());
  store_.store_journal("j.xls", journal_table(lines));
  store_.store_aux_balance("a.xls", aux_balance_table({"1122"}));
  store_.store_aux_detail("d.xls", aux_detail_table(keys, vouchers));
  const auto events = run();
  ASSERT_EQ(events.back().kind, RunEvent::CleanFinish) << events.back().text;
  ASSERT_EQ(output_files(), (std::vector<std::string>{"前端数据-1.xlsx", "前端数据-2.xlsx", "前端数据-检查报告.html"}));
  EXPECT_EQ(output(1).sheet_names(),
            (std::vector<std::string>{"科目余额表-1", "凭证表-1", "凭证表-2", "凭证表-3", "核算项目余额表-1",
                                      "核算项目明细表-1", "核算项目明细表-2"}));
  const auto second = output(2);
  EXPECT_EQ(second.sheet_names(), std::vector<std::string>{"核算项目明细表-3"});
  EXPECT_EQ(facts(second, "核算项目明细表-3"), (SheetFacts{20004, "380001", "400000"}));
}

}  // namespace
}  // namespace tabrivo::generation
