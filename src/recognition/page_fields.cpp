/*
 * Turns a header meaning into the name of a mapping field in two stages. A switch first proposes a
 * name: four meanings share one name on all pages, and the rest go to a table for the balance
 * pages or one for the ledger pages. field_for then keeps the proposal only if mapping::field_list
 * has it for that page and style, so the tables may name a field that a given page lacks.
 * field_label searches the same list.
 */
#include "recognition/page_fields.h"

#include <algorithm>

#include "common/domain_texts.h"

namespace tabrivo::recognition {
namespace {

using mapping::MappingPage;

bool balance_page(MappingPage page) { return page == MappingPage::Balance || page == MappingPage::AuxBalance; }

// The style decides which opening and closing columns exist, the page how they are spelled.
// OpeningDebit in the two-column style is 期初余额借方数 on Balance and 期初借方 on AuxBalance; in the other
// styles it has no field.
std::optional<std::string_view> balance_field(MappingPage page, std::string_view style, Meaning meaning) {
  const bool aux = page == MappingPage::AuxBalance;
  const bool two_columns = style == domain::kStyleTwoColumns;
  const bool direction = style == domain::kStyleDirectionColumn;
  switch (meaning) {
    case Meaning::ItemCode: return aux ? std::optional<std::string_view>("核算项目编号") : std::nullopt;
    case Meaning::ItemName: return aux ? std::optional<std::string_view>("核算项目名称") : std::nullopt;
    case Meaning::AccountDirection: return "借贷方向";
    case Meaning::OpeningDebit:
      if (two_columns) return aux ? "期初借方" : "期初余额借方数";
      return std::nullopt;
    case Meaning::OpeningCredit:
      if (two_columns) return aux ? "期初贷方" : "期初余额贷方数";
      return std::nullopt;
    case Meaning::ClosingDebit:
      if (two_columns) return aux ? "期末借方" : "期末余额借方数";
      return std::nullopt;
    case Meaning::ClosingCredit:
      if (two_columns) return aux ? "期末贷方" : "期末余额贷方数";
      return std::nullopt;
    case Meaning::OpeningDirection: return direction ? std::optional<std::string_view>("期初方向") : std::nullopt;
    case Meaning::ClosingDirection: return direction ? std::optional<std::string_view>("期末方向") : std::nullopt;
    case Meaning::OpeningAmount:
      if (two_columns) return std::nullopt;
      // Only the direction style on Balance says 期初余额. AuxBalance says 期初数 in that style too, and
      // so do both pages in the remaining styles.
      return direction && !aux ? "期初余额" : "期初数";
    case Meaning::ClosingAmount:
      if (two_columns) return std::nullopt;
      return direction && !aux ? "期末余额" : "期末数";
    default: return std::nullopt;
  }
}

// Serves each page that balance_page rejects. The item code is 核算项目ID here but 核算项目编号 on
// AuxBalance, so the two tables can't be merged by meaning alone.
std::optional<std::string_view> ledger_field(MappingPage page, Meaning meaning) {
  const bool detail = page == MappingPage::AuxDetail;
  switch (meaning) {
    case Meaning::Date: return "记账时间";
    case Meaning::Year: return "会计年";
    case Meaning::Month: return "会计月";
    case Meaning::Day: return "会计日";
    case Meaning::VoucherType: return "凭证种类";
    case Meaning::VoucherNumber: return "凭证编号";
    case Meaning::LineNumber: return "编号";
    case Meaning::Summary: return "业务说明";
    case Meaning::ItemCode: return detail ? std::optional<std::string_view>("核算项目ID") : std::nullopt;
    case Meaning::ItemName: return detail ? std::optional<std::string_view>("核算项目名称") : std::nullopt;
    default: return std::nullopt;
  }
}

bool in_list(MappingPage page, std::string_view style, std::string_view field) {
  const auto& fields = mapping::field_list(page, style);
  return std::any_of(fields.begin(), fields.end(), [&](const auto& target) { return target.name == field; });
}

}  // namespace

std::optional<FieldGuess> field_for(MappingPage page, std::string_view style, Meaning meaning) {
  std::optional<std::string_view> field;
  double weight = 1.0;
  switch (meaning) {
    case Meaning::AccountCode: field = "科目编号"; break;
    case Meaning::AccountName: field = "科目名称"; break;
    case Meaning::Debit: field = "借方发生额"; break;
    case Meaning::Credit: field = "贷方发生额"; break;
    default:
      field = balance_page(page) ? balance_field(page, style, meaning) : ledger_field(page, meaning);
  }
  // One opening or closing amount in the two-column style: the page's own
  // rules read it as the debit column of its pair.
  if (!field && balance_page(page) && style == domain::kStyleTwoColumns &&
      (meaning == Meaning::OpeningAmount || meaning == Meaning::ClosingAmount)) {
    // Asking again with the debit meaning always finds a name, since the style is two-column here.
    // OpeningAmount on Balance thus becomes 期初余额借方数 with weight 0.65, below the 1.0 of a real
    // debit header.
    field = balance_field(page, style, meaning == Meaning::OpeningAmount ? Meaning::OpeningDebit : Meaning::ClosingDebit);
    weight = 0.65;
  }
  if (!field || !in_list(page, style, *field)) return std::nullopt;
  return FieldGuess{*field, weight};
}

// The name must match exactly; one absent from the list gets kOtherLabel instead of an error.
std::string_view field_label(MappingPage page, std::string_view style, std::string_view field) {
  for (const auto& target : mapping::field_list(page, style)) {
    if (target.name == field) return target.label;
  }
  return mapping::kOtherLabel;
}

}  // namespace tabrivo::recognition
