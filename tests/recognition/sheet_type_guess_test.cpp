/*
 * Checks how a sheet's type is guessed from its file name, its sheet name and its first rows, and
 * how the guess is filled in for a list of files. The table of cases tries names alone, the first
 * rows alone and then both, where an empty answer means that the sources say too little or
 * contradict each other. The remaining tests write small CSV files to a temporary folder, because
 * there the first rows are read from disk, and look at what stands in the listing afterwards.
 */
#include "recognition/sheet_type_guess.h"

#include <gtest/gtest.h>

#include <ostream>
#include <fstream>

#include "temp_folder.h"

namespace tabrivo::recognition {
namespace {

// An empty head leaves only the names to go by, and an empty expected text stands for an unsure
// guess.
struct TypeCase {
  const char* what;
  const char* file;
  const char* sheet;
  intake::SheetHead head;
  const char* expected;
};

// Names the case in test listings.
void PrintTo(const TypeCase& c, std::ostream* out) { *out << c.what; }

const intake::SheetHead kBalanceHead = {{"科目余额表"}, {"科目编码", "科目名称", "期初余额", "", "本期发生额", "", "期末余额"}};
const intake::SheetHead kJournalHead = {{"日期", "凭证字号", "摘要", "科目编码", "借方金额", "贷方金额"}};
const intake::SheetHead kAuxBalanceHead = {{"科目编码", "科目名称", "核算项目编码", "核算项目名称", "期初余额", "期末余额"}};
// Date, voucher number and summary are also a journal's columns; the two customer columns make the
// difference. Under a file named 序时账 the name decides, and the sheet stays a journal.
const intake::SheetHead kAuxDetailHead = {{"日期", "凭证号", "摘要", "客户编码", "客户名称", "借方", "贷方"}};

// Holds no state of its own; it only carries the parameter.
class SheetTypeGuess : public ::testing::TestWithParam<TypeCase> {};

TEST_P(SheetTypeGuess, FromNamesAndHead) {
  const TypeCase& c = GetParam();
  EXPECT_EQ(guess_sheet_type(c.file, c.sheet, c.head), c.expected) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SheetTypeGuess,
    ::testing::Values(
        // Names alone
        TypeCase{"file named as a balance", "科目余额表2023.xlsx", "Sheet1", {}, "科目余额表"},
        TypeCase{"file named as a journal", "序时账.xlsx", "Sheet1", {}, "序时账"},
        TypeCase{"vouchers are a journal", "2023凭证.xls", "Sheet1", {}, "序时账"},
        TypeCase{"a ledger's lines are a journal", "明细账.xlsx", "Sheet1", {}, "序时账"},
        TypeCase{"auxiliary balance by name", "辅助余额表.xlsx", "Sheet1", {}, "辅助科目余额表"},
        TypeCase{"auxiliary detail by name", "核算项目明细账.xlsx", "Sheet1", {}, "辅助明细账"},
        TypeCase{"sheet name beats file name", "2023年账套.xlsx", "序时账", {}, "序时账"},
        TypeCase{"sheet name of a balance in a journal file", "凭证.xlsx", "科目余额表", {}, "科目余额表"},
        TypeCase{"auxiliary without a kind is unsure", "辅助核算.xlsx", "Sheet1", {}, ""},
        TypeCase{"names that say nothing", "export.xlsx", "Sheet1", {}, ""},
        TypeCase{"a name saying both kinds is unsure", "凭证余额.xlsx", "Sheet1", {}, ""},
        // Head alone
        TypeCase{"balance columns", "export.xlsx", "Sheet1", kBalanceHead, "科目余额表"},
        TypeCase{"voucher columns", "export.xlsx", "Sheet1", kJournalHead, "序时账"},
        TypeCase{"auxiliary balance columns", "export.xlsx", "Sheet1", kAuxBalanceHead, "辅助科目余额表"},
        TypeCase{"auxiliary detail columns", "export.xlsx", "Sheet1", kAuxDetailHead, "辅助明细账"},
        TypeCase{"an opening-balance line in a ledger stays a journal", "export.xlsx", "Sheet1",
                 {{"日期", "凭证号", "摘要"}, {"", "", "期初余额"}}, "序时账"},
        TypeCase{"a head without known columns", "export.xlsx", "Sheet1", {{"a", "b"}, {"1", "2"}}, ""},
        // Both
        TypeCase{"a journal's own customer column leaves it a journal", "序时账.xlsx", "Sheet1", kAuxDetailHead, "序时账"},
        TypeCase{"a name naming items and kind", "核算项目余额表.xlsx", "Sheet1", kBalanceHead, "辅助科目余额表"},
        TypeCase{"name and columns agree", "序时账2023.xlsx", "Sheet1", kJournalHead, "序时账"},
        TypeCase{"name and columns disagree", "科目余额表.xlsx", "Sheet1", kJournalHead, ""}));

TEST(SuggestSheetTypes, FillsEachOpenedSheetAndSkipsUnreadableOnes) {
  const testing::TempFolder folder;
  // The stream is a temporary that closes at the end of its statement, so the text is on disk
  // before the path is returned.
  const auto csv = [&](const char* name, const char* text) {
    std::ofstream(folder.path() / name) << text;
    return (folder.path() / name).string();
  };
  intake::ScanResult listing;
  // The third file is never written and carries an error text, as a file that could not be opened
  // does.
  listing.files = {
      {csv("export.csv", "日期,凭证号,摘要,借方,贷方\n"), "export", "", "", ""},
      {csv("科目余额表.csv", "x\n"), "科目余额表", "", "", ""},
      {(folder.path() / "broken.xlsx").string(), "", "", "broken.xlsx 无法打开", ""},
  };
  suggest_sheet_types(listing);
  // The name export says nothing, so this answer comes from the columns.
  EXPECT_EQ(listing.files[0].suggested_type, "序时账");
  // The content x says nothing, so this one comes from the name.
  EXPECT_EQ(listing.files[1].suggested_type, "科目余额表");
  EXPECT_EQ(listing.files[2].suggested_type, "");
}

TEST(SuggestSheetTypes, GuessesFromNamesOnceTheBudgetIsSpent) {
  const testing::TempFolder folder;
  std::ofstream(folder.path() / "export.csv") << "日期,凭证号,摘要\n";
  // The content speaks of an opening balance, so the answer 序时账 below has to come from the name.
  std::ofstream(folder.path() / "序时账.csv") << "期初余额\n";
  intake::ScanResult listing;
  listing.files = {{(folder.path() / "export.csv").string(), "export", "", "", ""},
                   {(folder.path() / "序时账.csv").string(), "序时账", "", "", ""}};
  // A budget of zero is spent before the first file is opened.
  suggest_sheet_types(listing, {.head = {}, .budget = std::chrono::milliseconds(0)});
  EXPECT_EQ(listing.files[0].suggested_type, "");  // its head was not read
  EXPECT_EQ(listing.files[1].suggested_type, "序时账");
}

}  // namespace
}  // namespace tabrivo::recognition
