/*
 * Holds the fixed tables behind the mapping pages and the lookups over them. One table ties a page
 * to its sheet type, route and command, and is searched in either direction; the field lists are
 * picked by page and, for the two balance pages, by balance style. Callers get references and
 * views into this static data, so nothing is copied or freed.
 */
#include "mapping/mapping_page.h"

#include <array>

#include "common/domain_texts.h"

namespace tabrivo::mapping {
namespace {

// Short forms that keep the tables below readable. The label is more than display text:
// `check_mapping` demands the fields marked R, so changing a mark changes which mappings pass.
constexpr std::string_view R = kRequiredLabel;
constexpr std::string_view P = kIfPresentLabel;
constexpr std::string_view O = kOtherLabel;

// These lists are built during static initialization, so `field_list` must not be used from
// another unit's static initializers, which may run earlier.
const std::vector<TargetField> kBalanceTwoColumns = {
    {kNotApplicable, O}, {"科目编号", R},      {"科目名称", R},       {"借贷方向", P},
    {"期初余额借方数", R}, {"期初余额贷方数", R}, {"借方发生额", R},     {"贷方发生额", R},
    {"期末余额借方数", R}, {"期末余额贷方数", R}};
// 期初方向 is required but 期末方向 is not, so a sheet without a closing direction column still passes the
// required-field check.
const std::vector<TargetField> kBalanceDirectionColumn = {
    {kNotApplicable, O}, {"科目编号", R},   {"科目名称", R},   {"借贷方向", P},
    {"期初方向", R},     {"期初余额", R},   {"借方发生额", R}, {"贷方发生额", R},
    {"期末方向", P},     {"期末余额", R}};
const std::vector<TargetField> kBalanceSigned = {
    {kNotApplicable, O}, {"科目编号", R},   {"科目名称", R},   {"借贷方向", P},
    {"期初数", R},       {"借方发生额", R}, {"贷方发生额", R}, {"期末数", R}};

// The date fields are not marked required, so `check_mapping` accepts a journal that has none of
// them.
const std::vector<TargetField> kJournal = {
    {kNotApplicable, O}, {"记账时间", P}, {"会计年", P},     {"会计月", P},     {"会计日", O},
    {"凭证种类", P},     {"凭证编号", R}, {"编号", P},       {"业务说明", R},   {"科目编号", R},
    {"科目名称", R},     {"借方发生额", R}, {"贷方发生额", R}};

// The amount fields are named differently from the plain balance lists, for example 期初借方 here and
// 期初余额借方数 there, so titles can't be carried over from one page to the other unchanged.
const std::vector<TargetField> kAuxBalanceTwoColumns = {
    {kNotApplicable, O}, {"科目编号", R},   {"科目名称", R},   {"核算项目编号", R},
    {"核算项目名称", R}, {"借贷方向", P},   {"期初借方", R},   {"期初贷方", R},
    {"借方发生额", R},   {"贷方发生额", R}, {"期末借方", R},   {"期末贷方", R}};
const std::vector<TargetField> kAuxBalanceDirectionColumn = {
    {kNotApplicable, O}, {"科目编号", R},   {"科目名称", R},   {"核算项目编号", R},
    {"核算项目名称", R}, {"借贷方向", P},   {"期初方向", R},   {"期初数", R},
    {"借方发生额", R},   {"贷方发生额", R}, {"期末方向", P},   {"期末数", R}};
const std::vector<TargetField> kAuxBalanceSigned = {
    {kNotApplicable, O}, {"科目编号", R},   {"科目名称", R},   {"核算项目编号", R},
    {"核算项目名称", R}, {"借贷方向", P},   {"期初数", R},     {"借方发生额", R},
    {"贷方发生额", R},   {"期末数", R}};

// Differs from the journal in more than the item fields: 科目名称 is optional here and required there.
// The item code is 核算项目ID, not the 核算项目编号 of the auxiliary balance.
const std::vector<TargetField> kAuxDetail = {
    {kNotApplicable, O}, {"记账时间", P},   {"会计年", P},       {"会计月", P},
    {"会计日", O},       {"凭证种类", P},   {"凭证编号", R},     {"编号", P},
    {"业务说明", R},     {"科目编号", R},   {"科目名称", P},     {"核算项目ID", R},
    {"核算项目名称", R}, {"借方发生额", R}, {"贷方发生额", R}};

struct PageNames {
  MappingPage page;
  std::string_view sheet_type;
  std::string_view route;
  std::string_view command;
};

// A new page needs a row here as well as a case in `field_list`. The lookups compare whole texts
// and stop at the first match, so sheet types and routes have to stay unique.
constexpr std::array<PageNames, 4> kPages = {{
    {MappingPage::Balance, domain::kSheetBalance, "balance", "cleaning_balance"},
    {MappingPage::Journal, domain::kSheetJournal, "voucher", "cleaning_chronological"},
    {MappingPage::AuxBalance, domain::kSheetAuxBalance, "auxiliary", "cleaning_auxiliary"},
    {MappingPage::AuxDetail, domain::kSheetAuxDetail, "subsidiary", "cleaning_subsidiary"},
}};

const PageNames& names_of(MappingPage page) {
  for (const auto& names : kPages) {
    if (names.page == page) return names;
  }
  // Reached only by a value outside the enum, as the four pages all have a row.
  return kPages.front();
}

}  // namespace

std::optional<MappingPage> page_for_sheet_type(std::string_view sheet_type) {
  for (const auto& names : kPages) {
    if (names.sheet_type == sheet_type) return names.page;
  }
  return std::nullopt;
}

std::string_view route_name(MappingPage page) { return names_of(page).route; }

std::optional<MappingPage> page_for_route_name(std::string_view name) {
  for (const auto& names : kPages) {
    if (names.route == name) return names.page;
  }
  return std::nullopt;
}

std::string_view cleaning_command(MappingPage page) { return names_of(page).command; }

// The style matters for the two balance pages alone; the journal and detail pages ignore it. An
// empty or unknown style is not an error and ends at the signed list.
const std::vector<TargetField>& field_list(MappingPage page, std::string_view balance_style) {
  switch (page) {
    case MappingPage::Balance:
      if (balance_style == domain::kStyleTwoColumns) return kBalanceTwoColumns;
      if (balance_style == domain::kStyleDirectionColumn) return kBalanceDirectionColumn;
      return kBalanceSigned;
    case MappingPage::AuxBalance:
      if (balance_style == domain::kStyleTwoColumns) return kAuxBalanceTwoColumns;
      if (balance_style == domain::kStyleDirectionColumn) return kAuxBalanceDirectionColumn;
      return kAuxBalanceSigned;
    case MappingPage::Journal:
      return kJournal;
    case MappingPage::AuxDetail:
      return kAuxDetail;
  }
  return kJournal;
}

// Compares whole names, unlike the partial match in `is_offered_field`, which asks here first.
// Without this answer a column titled 核算项目类型编号 would be marked red on the auxiliary pages, since
// no offered name contains it.
bool is_derived_field(MappingPage page, std::string_view field) {
  if (page != MappingPage::AuxBalance && page != MappingPage::AuxDetail) return false;
  return field == "核算项目类型编号" || field == "核算项目类型名称";
}

}  // namespace tabrivo::mapping
