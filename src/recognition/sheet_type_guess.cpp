#include "recognition/sheet_type_guess.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <span>

#include "common/domain_texts.h"
#include "common/path_text.h"

namespace tabrivo::recognition {
namespace {

enum class Kind { Unknown, Journal, Balance };

// What one source (a name, or the head) says: the kind of table and whether
// its lines are per auxiliary item (customer, supplier, project …).
struct Clue {
  Kind kind = Kind::Unknown;
  bool auxiliary = false;
};

using namespace std::string_view_literals;

bool contains_any(std::string_view text, std::span<const std::string_view> words) {
  return std::any_of(words.begin(), words.end(), [&](std::string_view word) { return text.find(word) != std::string_view::npos; });
}

// Words of file and sheet names. 明细账 lists vouchers line by line, so it
// is a journal unless it is per auxiliary item.
constexpr std::array kNameAuxiliary = {"辅助"sv, "核算项目"sv, "往来"sv, "客商"sv, "项目余额"sv, "项目明细"sv};
constexpr std::array kNameJournal = {"序时"sv, "凭证"sv, "分录"sv, "日记账"sv, "明细"sv};
constexpr std::array kNameBalance = {"余额"sv, "试算平衡"sv};

Clue clue_of_name(std::string_view name) {
  const bool journal = contains_any(name, kNameJournal);
  const bool balance = contains_any(name, kNameBalance);
  Clue clue;
  clue.auxiliary = contains_any(name, kNameAuxiliary);
  if (journal != balance) clue.kind = journal ? Kind::Journal : Kind::Balance;
  return clue;
}

// Words of column headers. A voucher number or a 摘要 column makes a
// journal even when an opening-balance line sits among its rows.
constexpr std::array kHeadJournal = {"凭证"sv, "摘要"sv};
constexpr std::array kHeadBalance = {"期初"sv, "期末"sv, "年初余额"sv};
constexpr std::array kHeadAuxiliary = {"客商"sv, "客户"sv, "供应商"sv, "核算项目"sv, "辅助核算"sv, "辅助项"sv,
                                       "往来单位"sv, "项目编码"sv, "项目名称"sv, "部门"sv, "职员"sv};

Clue clue_of_head(const intake::SheetHead& head) {
  bool journal = false;
  bool balance = false;
  bool auxiliary = false;
  for (const auto& row : head) {
    for (const auto& text : row) {
      journal = journal || contains_any(text, kHeadJournal);
      balance = balance || contains_any(text, kHeadBalance);
      auxiliary = auxiliary || contains_any(text, kHeadAuxiliary);
    }
  }
  Clue clue;
  if (journal) {
    clue.kind = Kind::Journal;
  } else if (balance) {
    clue.kind = Kind::Balance;
  }
  clue.auxiliary = clue.kind != Kind::Unknown && auxiliary;
  return clue;
}

std::string type_of(const Clue& clue) {
  switch (clue.kind) {
    case Kind::Journal:
      return std::string(clue.auxiliary ? domain::kSheetAuxDetail : domain::kSheetJournal);
    case Kind::Balance:
      return std::string(clue.auxiliary ? domain::kSheetAuxBalance : domain::kSheetBalance);
    case Kind::Unknown:
      break;
  }
  return {};
}

}  // namespace

std::string sheet_type_from_head(const intake::SheetHead& head) { return type_of(clue_of_head(head)); }

std::string guess_sheet_type(std::string_view file_name, std::string_view sheet_name, const intake::SheetHead& head) {
  // The sheet's name is the more specific: one workbook may hold a balance
  // and a journal side by side.
  const Clue by_sheet = clue_of_name(sheet_name);
  const Clue by_file = clue_of_name(file_name);
  Clue by_name = by_sheet.kind != Kind::Unknown ? by_sheet : by_file;
  by_name.auxiliary = by_sheet.auxiliary || by_file.auxiliary;

  const Clue by_head = clue_of_head(head);
  if (by_head.kind == Kind::Unknown) return type_of(by_name);
  if (by_name.kind == Kind::Unknown) return type_of(by_head);
  // Names and columns disagree on what the table is: the user decides.
  if (by_name.kind != by_head.kind) return {};
  // A name that says what the table is says whether it is per item too:
  // journals often carry a customer or department column of their own.
  return type_of(by_name);
}

void suggest_sheet_types(intake::ScanResult& listing, const SheetTypeLimits& limits) {
  intake::HeadLimits head_limits = limits.head;
  head_limits.deadline = std::min(head_limits.deadline, std::chrono::steady_clock::now() + limits.budget);
  for (auto& file : listing.files) {
    if (!file.reason.empty()) continue;
    const std::string file_name = common::utf8_of(common::path_from_utf8(file.file_path).filename());
    const auto head = intake::read_sheet_head(file.file_path, file.sheet_name, head_limits);
    file.suggested_type = guess_sheet_type(file_name, file.sheet_name, head.value_or(intake::SheetHead{}));
  }
}

}  // namespace tabrivo::recognition
