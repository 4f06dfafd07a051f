// What header texts mean, one row or two, and the synonyms of the common
// exports; the page's fields for each meaning.
#include <gtest/gtest.h>

#include "common/domain_texts.h"
#include "recognition/header_meaning.h"
#include "recognition/page_fields.h"

namespace tabrivo::recognition {
namespace {

using mapping::MappingPage;

// A child text is read together with the text above it: 借方 is OpeningDebit under 期初余额, Debit under
// 本期发生额 and YearToDate under 本年累计. An empty parent stands for a one-row header.
TEST(HeaderMeaning, ReadsSynonymsAndCompositions) {
  const struct {
    const char* parent;
    const char* child;
    // Known marks a header that is recognised but has none of the other meanings. It keeps 借方数量, a
    // quantity, from being taken for the debit amount.
    Meaning meaning;
  } cases[] = {
      {"", "科目编码", Meaning::AccountCode},
      {"", "科目代码", Meaning::AccountCode},
      {"", "会计科目", Meaning::AccountCode},
      {"", " 科目名称 ", Meaning::AccountName},
      {"", "凭证摘要", Meaning::Summary},
      {"", "业务说明", Meaning::Summary},
      {"", "凭证字号", Meaning::VoucherNumber},
      {"", "凭证字", Meaning::VoucherType},
      {"凭证", "字", Meaning::VoucherType},
      {"凭证", "号", Meaning::VoucherNumber},
      {"", "记账日期", Meaning::Date},
      {"", "客商编码", Meaning::ItemCode},
      {"", "供应商编码", Meaning::ItemCode},
      {"", "辅助核算编码", Meaning::ItemCode},
      {"", "核算项目名称", Meaning::ItemName},
      {"", "部门名称", Meaning::ItemName},
      {"期初余额", "借方", Meaning::OpeningDebit},
      {"期初余额", "贷方", Meaning::OpeningCredit},
      {"期初余额", "方向", Meaning::OpeningDirection},
      {"期初余额", "金额", Meaning::OpeningAmount},
      {"", "年初余额", Meaning::OpeningAmount},
      {"本期发生额", "借方", Meaning::Debit},
      {"", "借方金额", Meaning::Debit},
      {"", "借方本币", Meaning::Debit},
      {"", "贷方发生", Meaning::Credit},
      {"", "借方金额（元）", Meaning::Debit},
      {"本年累计", "借方", Meaning::YearToDate},
      {"", "本年累计贷方", Meaning::YearToDate},
      {"期末余额", "贷方", Meaning::ClosingCredit},
      {"", "期末方向", Meaning::ClosingDirection},
      {"", "科目方向", Meaning::AccountDirection},
      {"", "方向", Meaning::Direction},
      {"", "币种", Meaning::Known},
      {"", "借方数量", Meaning::Known},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.parent) + "/" + c.child);
    const auto guesses = header_meanings(c.parent, c.child);
    // Must stop the test when there is no guess, since front() on an empty list is undefined.
    ASSERT_FALSE(guesses.empty());
    // The first guess is the one that counts; further guesses are allowed and not checked.
    EXPECT_EQ(guesses.front().meaning, c.meaning);
  }
  // Titles and company lines mean nothing.
  for (const char* title : {"科目余额表", "编制单位：甲公司", "", "2023年度"}) {
    // Finding no meaning has to give an empty list, not Known, so that title lines above the real
    // header are not mistaken for columns.
    EXPECT_TRUE(header_meanings("", title).empty()) << title;
  }
}

TEST(HeaderMeaning, PrefersThePostingDateAndTheBaseCurrency) {
  // Takes the first guess without checking that there is one, so it suits just texts that have a
  // meaning.
  const auto score = [](const char* text) { return header_meanings("", text).front().score; };
  // The scores are compared and never fixed to a value, so they can be tuned as long as the order
  // holds: 记账日期, 日期, 制单日期, 业务日期. This order matters when a sheet has several date columns
  // competing for one field.
  EXPECT_GT(score("记账日期"), score("日期"));
  EXPECT_GT(score("日期"), score("制单日期"));
  EXPECT_GT(score("制单日期"), score("业务日期"));
  EXPECT_GT(score("借方本币"), score("借方原币"));
  EXPECT_GT(score("期初余额"), score("年初余额"));
}

// The same meaning can lead to different fields. OpeningDebit in the two-column style is 期初余额借方数
// on the balance page and 期初借方 on the auxiliary one, and in the signed style it has no field.
TEST(PageFields, GiveEachMeaningThePageAndStyleField) {
  const struct {
    MappingPage page;
    // Empty for the journal and auxiliary detail pages, whose cases here name no balance style.
    std::string_view style;
    Meaning meaning;
    // Two meanings may share a field: in the two-column style a lone OpeningAmount also goes to
    // 期初余额借方数, the field of OpeningDebit. The lower weight checked at the end lets a real debit
    // column win over it.
    const char* field;  // "" for none
  } cases[] = {
      {MappingPage::Balance, domain::kStyleTwoColumns, Meaning::OpeningDebit, "期初余额借方数"},
      {MappingPage::AuxBalance, domain::kStyleTwoColumns, Meaning::OpeningDebit, "期初借方"},
      {MappingPage::Balance, domain::kStyleDirectionColumn, Meaning::OpeningAmount, "期初余额"},
      {MappingPage::AuxBalance, domain::kStyleDirectionColumn, Meaning::OpeningAmount, "期初数"},
      {MappingPage::Balance, domain::kStyleSigned, Meaning::ClosingAmount, "期末数"},
      {MappingPage::Balance, domain::kStyleSigned, Meaning::OpeningDebit, ""},
      {MappingPage::Balance, domain::kStyleTwoColumns, Meaning::OpeningAmount, "期初余额借方数"},
      {MappingPage::Balance, domain::kStyleTwoColumns, Meaning::YearToDate, ""},
      {MappingPage::Balance, domain::kStyleTwoColumns, Meaning::ItemCode, ""},
      {MappingPage::Journal, "", Meaning::Date, "记账时间"},
      {MappingPage::Journal, "", Meaning::ItemCode, ""},
      {MappingPage::AuxDetail, "", Meaning::ItemCode, "核算项目ID"},
      {MappingPage::AuxDetail, "", Meaning::Direction, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.field);
    const auto field = field_for(c.page, c.style, c.meaning);
    // A missing field is turned into empty text, so one comparison covers both the cases with a
    // field and those without.
    EXPECT_EQ(field ? std::string(field->field) : std::string(), c.field);
  }
  // A stand-in weighs less than the meaning's own field.
  EXPECT_LT(field_for(MappingPage::Balance, domain::kStyleTwoColumns, Meaning::OpeningAmount)->weight, 1.0);
}

}  // namespace
}  // namespace tabrivo::recognition
