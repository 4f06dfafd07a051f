/*
 * Turns the text of a column header into scored guesses of what the column holds. header_meanings
 * normalises both header rows, joins them into one text and looks it up as a synonym and as an
 * auxiliary item; period and side words, and last a known ending, are tried when that gives
 * nothing definite. is_group_label and is_side_label test a single cell against fixed lists after
 * the same normalisation. The tables are constant, so calls share no changing state.
 */
#include "recognition/header_meaning.h"

#include <algorithm>
#include <array>
#include <optional>

#include "common/text.h"

namespace tabrivo::recognition {
namespace {

// The synonyms are a C++ table rather than a data file: most headers are
// matched by composition (a period word and a side word, 期初 + 借方), and
// those rules and the whole-text synonyms below read best side by side.
struct Synonym {
  // Compared with normalized text, so an entry that contains spaces, brackets or another dropped
  // sign could not match.
  std::string_view text;
  Meaning meaning;
  // Lower where the word alone says less: 科目编码 has 1.0, a bare 编码 0.6.
  double score;
};

// Searched from the top, and the first match wins. Known entries do work too: they stop a
// recognised header without a field from reaching the ending search in header_meanings.
constexpr std::array kSynonyms = std::to_array<Synonym>({
    {"科目编码", Meaning::AccountCode, 1.0},      {"科目代码", Meaning::AccountCode, 1.0},
    {"科目编号", Meaning::AccountCode, 1.0},      {"会计科目编码", Meaning::AccountCode, 1.0},
    {"会计科目代码", Meaning::AccountCode, 1.0},  {"科目号", Meaning::AccountCode, 0.95},
    {"账户编码", Meaning::AccountCode, 0.9},      {"账户代码", Meaning::AccountCode, 0.9},
    {"总账科目编码", Meaning::AccountCode, 0.9},  {"科目", Meaning::AccountCode, 0.7},
    {"会计科目", Meaning::AccountCode, 0.7},      {"编码", Meaning::AccountCode, 0.6},
    {"代码", Meaning::AccountCode, 0.6},          {"科目名称", Meaning::AccountName, 1.0},
    {"会计科目名称", Meaning::AccountName, 1.0},  {"科目全称", Meaning::AccountName, 0.95},
    {"科目全名", Meaning::AccountName, 0.95},     {"账户名称", Meaning::AccountName, 0.9},
    {"名称", Meaning::AccountName, 0.5},          {"摘要", Meaning::Summary, 1.0},
    {"凭证摘要", Meaning::Summary, 1.0},          {"分录摘要", Meaning::Summary, 1.0},
    {"业务说明", Meaning::Summary, 1.0},          {"摘要说明", Meaning::Summary, 1.0},
    {"说明", Meaning::Summary, 0.85},             {"备注", Meaning::Known, 0.4},
    {"凭证号", Meaning::VoucherNumber, 1.0},      {"凭证编号", Meaning::VoucherNumber, 1.0},
    {"凭证号码", Meaning::VoucherNumber, 1.0},    {"凭证字号", Meaning::VoucherNumber, 1.0},
    {"凭证号数", Meaning::VoucherNumber, 0.9},    {"记账凭证号", Meaning::VoucherNumber, 0.95},
    {"凭证序号", Meaning::VoucherNumber, 0.8},    {"凭证", Meaning::VoucherNumber, 0.8},
    {"号", Meaning::VoucherNumber, 0.5},          {"凭证字", Meaning::VoucherType, 0.95},
    {"凭证类别", Meaning::VoucherType, 0.95},     {"凭证类型", Meaning::VoucherType, 0.95},
    {"凭证种类", Meaning::VoucherType, 1.0},      {"凭证类别字", Meaning::VoucherType, 0.9},
    {"字", Meaning::VoucherType, 0.7},            {"类别", Meaning::VoucherType, 0.5},
    {"分录号", Meaning::LineNumber, 0.95},        {"分录序号", Meaning::LineNumber, 0.95},
    {"分录行号", Meaning::LineNumber, 0.95},      {"行号", Meaning::LineNumber, 0.8},
    {"序号", Meaning::Known, 0.5},           {"记账时间", Meaning::Date, 1.0},
    {"记账日期", Meaning::Date, 1.0},             {"日期", Meaning::Date, 0.95},
    {"凭证日期", Meaning::Date, 0.95},            {"入账日期", Meaning::Date, 0.95},
    {"过账日期", Meaning::Date, 0.85},            {"业务日期", Meaning::Date, 0.7},
    {"制单日期", Meaning::Date, 0.75},             {"单据日期", Meaning::Date, 0.6},
    {"审核日期", Meaning::Date, 0.5},             {"会计年", Meaning::Year, 1.0},
    {"会计年度", Meaning::Year, 1.0},             {"年", Meaning::Year, 0.9},
    {"年度", Meaning::Year, 0.9},                 {"年份", Meaning::Year, 0.9},
    {"会计月", Meaning::Month, 1.0},              {"月", Meaning::Month, 0.9},
    {"月份", Meaning::Month, 0.95},               {"会计期间", Meaning::Month, 0.8},
    {"期间", Meaning::Month, 0.75},               {"会计日", Meaning::Day, 1.0},
    {"日", Meaning::Day, 0.9},                    {"科目方向", Meaning::AccountDirection, 1.0},
    {"借贷方向", Meaning::AccountDirection, 0.95}, {"科目性质", Meaning::AccountDirection, 0.8},
    {"余额方向", Meaning::Direction, 0.8},        {"方向", Meaning::Direction, 0.7},
    {"借或贷", Meaning::Direction, 0.7},          {"借贷", Meaning::Direction, 0.7},
    {"币种", Meaning::Known, 0.6},                {"币别", Meaning::Known, 0.6},
    {"级次", Meaning::Known, 0.6},                {"科目级次", Meaning::Known, 0.6},
    {"科目级别", Meaning::Known, 0.6},            {"制单人", Meaning::Known, 0.6},
    {"制单", Meaning::Known, 0.6},                {"审核人", Meaning::Known, 0.6},
    {"记账人", Meaning::Known, 0.6},              {"过账人", Meaning::Known, 0.6},
    {"附件数", Meaning::Known, 0.6},              {"附单据数", Meaning::Known, 0.6},
    {"结算方式", Meaning::Known, 0.6},            {"票据号", Meaning::Known, 0.6},
    {"余额", Meaning::Known, 0.5},                {"金额", Meaning::Known, 0.5},
    {"辅助项", Meaning::Known, 0.5},              {"核算类别", Meaning::Known, 0.6},
    {"辅助核算类别", Meaning::Known, 0.6},        {"数量", Meaning::Known, 0.5},
    {"单价", Meaning::Known, 0.5},                {"汇率", Meaning::Known, 0.5},
    {"对方科目", Meaning::Known, 0.6},            {"业务类型", Meaning::Known, 0.5},
});

// Auxiliary items: a kind of item, then 编码 or 名称.
constexpr std::array kItemKinds = std::to_array<std::string_view>({
    "辅助核算项目", "辅助核算", "辅助项目", "核算项目", "核算对象", "往来单位", "客商", "客户",
    "供应商", "项目", "部门", "职员", "员工", "个人", "往来", "单位",
});
// Has to equal the whole rest after the item kind: 客户编号 is a code, while 客户编号表 fits neither list
// of endings.
constexpr std::array kCodeEndings = std::to_array<std::string_view>({"编码", "代码", "编号", "ID", "id", "号"});
constexpr std::array kNameEndings = std::to_array<std::string_view>({"名称", "全称", "名"});

// Bracketed notes that only name the unit or the base currency.
constexpr std::array kUnitNotes = std::to_array<std::string_view>({
    "(元)", "（元）", "(单位:元)", "（单位：元）", "(人民币)", "（人民币）", "(本币)", "（本币）",
    "(本位币)", "（本位币）", "(RMB)", "（RMB）", "(CNY)", "（CNY）",
});
// With these gone, 借方/金额 and 借方-金额 both compare as 借方金额, and a header made of such signs alone
// counts as empty.
constexpr std::array kDropped = std::to_array<std::string_view>({
    "(", ")", "（", "）", "[", "]", "【", "】", ":", "：", "*", "＊", "/", "／", "\\", "-", "_", "·", ".", "、",
});

// 余额 stands here and in kSideLabels, so it passes both tests; a caller needs the neighbouring
// cells or rows to tell which role it plays.
constexpr std::array kGroupLabels = std::to_array<std::string_view>({
    "期初余额", "期初", "年初余额", "年初", "期初数", "本期发生额", "本期发生", "本期", "发生额", "本期合计",
    "期末余额", "期末", "期末数", "本年累计", "本年累计发生额", "累计发生额", "本年发生额", "累计", "余额",
});
// 字 and 号 fit under a 凭证 group: joined with it they give 凭证字 and 凭证号, both found in kSynonyms.
constexpr std::array kSideLabels = std::to_array<std::string_view>({
    "借方", "贷方", "借", "贷", "方向", "金额", "余额", "借方金额", "贷方金额", "本币", "原币", "数量",
    "借方本币", "贷方本币", "借方原币", "贷方原币", "余额方向", "借或贷", "单价", "字", "号",
});

bool contains(std::string_view text, std::string_view word) { return text.find(word) != std::string_view::npos; }

bool ends_with(std::string_view text, std::string_view word) {
  // The length test must come first, since for a longer word the unsigned subtraction would wrap
  // and substr would throw.
  return text.size() >= word.size() && text.substr(text.size() - word.size()) == word;
}

void erase_all(std::string& text, std::string_view word) {
  // The search resumes at the cut, so text that moves up is examined too. The word must not be
  // empty, or find would keep succeeding and the loop would not end.
  for (auto at = text.find(word); at != std::string::npos; at = text.find(word, at)) text.erase(at, word.size());
}

std::optional<MeaningGuess> synonym_of(std::string_view text) {
  for (const auto& synonym : kSynonyms) {
    if (synonym.text == text) return MeaningGuess{synonym.meaning, synonym.score};
  }
  return std::nullopt;
}

std::optional<MeaningGuess> item_meaning(std::string_view text) {
  for (const auto kind : kItemKinds) {
    // 往来单位编码 splits into 往来单位 and 编码 and gives ItemCode at 0.95. When the rest is in neither list
    // the next kind is tried, so a text with anything extra ends without a meaning.
    if (text.substr(0, kind.size()) != kind) continue;
    const auto rest = text.substr(kind.size());
    // A bare kind such as 客户 may head codes or names. It is read as a name at 0.75, below an
    // explicit 客户名称 at 0.95.
    if (rest.empty()) return MeaningGuess{Meaning::ItemName, 0.75};
    for (const auto ending : kCodeEndings) {
      // 项目 and 单位 are general words and score a little less: 项目编码 gets 0.9, 客户编码 0.95.
      if (rest == ending) return MeaningGuess{Meaning::ItemCode, kind == "项目" || kind == "单位" ? 0.9 : 0.95};
    }
    for (const auto ending : kNameEndings) {
      if (rest == ending) return MeaningGuess{Meaning::ItemName, kind == "项目" || kind == "单位" ? 0.9 : 0.95};
    }
  }
  return std::nullopt;
}

// Amount and direction columns: a period word (期初, 本期, 期末, 本年累计)
// and a side word (借, 贷, 方向, 余额), in one cell or split over two rows.
std::vector<MeaningGuess> amount_meanings(std::string_view text) {
  // Has to come before the period tests, or 期初数量 would be read as an opening amount.
  if (contains(text, "数量") || contains(text, "单价") || contains(text, "汇率")) return {{Meaning::Known, 0.5}};
  // Foreign-currency amounts lose to the base-currency ones beside them.
  const double currency = contains(text, "原币") || contains(text, "外币") ? 0.6 : 1.0;
  // Settled before the sides, because 借贷 and 借或贷 contain both 借 and 贷 and would otherwise count as
  // debit and credit at once.
  const bool direction = contains(text, "方向") || contains(text, "借或贷") || contains(text, "借贷");
  const bool debit = !direction && contains(text, "借");
  const bool credit = !direction && contains(text, "贷");
  const bool year_to_date = contains(text, "累计") || contains(text, "本年发生") || contains(text, "年累计");
  // Returns ahead of the turnover test: 本年累计发生额 contains 发生 and would otherwise end as Debit at
  // 0.6.
  if (year_to_date) return {{Meaning::YearToDate, 0.9}};
  const bool opening = contains(text, "期初") || contains(text, "年初") || contains(text, "月初") ||
                       contains(text, "上期结转") || contains(text, "上年结转");
  const bool closing = contains(text, "期末") || contains(text, "月末") || contains(text, "年末");
  const bool turnover = contains(text, "发生") || contains(text, "本期") || contains(text, "本月");
  // 年初余额 is the year's opening; a 期初 column beside it is preferred.
  // (0.15 apart, so that a 期初 column beside a 年初 one is sure).
  const double opening_score = (contains(text, "年初") ? 0.8 : 0.95) * currency;
  // A text with both an opening and a closing word enters neither branch, and the check for
  // opening further down then returns nothing.
  if (opening && !closing) {
    if (direction) return {{Meaning::OpeningDirection, opening_score}};
    if (debit) return {{Meaning::OpeningDebit, opening_score}};
    if (credit) return {{Meaning::OpeningCredit, opening_score}};
    // No side is named, so the score drops a little: 期初余额 gives 0.9, 年初余额 0.75, and 期初原币 0.95 *
    // 0.6 - 0.05 = 0.52.
    return {{Meaning::OpeningAmount, opening_score - 0.05}};
  }
  if (closing && !opening) {
    const double score = 0.95 * currency;
    if (direction) return {{Meaning::ClosingDirection, score}};
    if (debit) return {{Meaning::ClosingDebit, score}};
    if (credit) return {{Meaning::ClosingCredit, score}};
    return {{Meaning::ClosingAmount, score - 0.05}};
  }
  // A direction without a period word yields nothing here, so the Direction guess from kSynonyms
  // stands and the neighbouring columns decide its period later.
  if (opening || direction) return {};
  const bool amount_word = contains(text, "金额") || contains(text, "发生额") || contains(text, "本币") ||
                           contains(text, "原币") || text == "借方" || text == "贷方" || text == "借" || text == "贷";
  // 本期借方 gives 0.95, 借方金额 0.85 and other texts with 借 0.6; 原币借方 falls to 0.85 * 0.6 = 0.51. A text
  // with both sides, such as 借方贷方, fits neither this line nor the next.
  if (debit && !credit) return {{Meaning::Debit, (turnover ? 0.95 : amount_word ? 0.85 : 0.6) * currency}};
  if (credit && !debit) return {{Meaning::Credit, (turnover ? 0.95 : amount_word ? 0.85 : 0.6) * currency}};
  // A bare 本期发生额 over an unlabelled partner column.
  if (turnover && contains(text, "发生")) return {{Meaning::Debit, 0.6 * currency}};
  return {};
}

}  // namespace

std::string normalized_header(std::string_view text) {
  std::string out(common::trim_white_space(text));
  // The notes go while their brackets are still there: 借方(元) becomes 借方, whereas dropping the
  // brackets first would leave 借方元.
  for (const auto note : kUnitNotes) erase_all(out, note);
  std::string compact;
  std::size_t position = 0;
  while (position < out.size()) {
    const std::size_t start = position;
    // next_code_point moves position on, so start to position is one character. Testing whole code
    // points matters because white space such as the full-width space takes several bytes in
    // UTF-8.
    const char32_t code_point = common::next_code_point(out, position);
    if (!common::is_white_space(code_point)) compact.append(out, start, position - start);
  }
  for (const auto dropped : kDropped) erase_all(compact, dropped);
  return compact;
}

// A group label over 方向 + 金额 or 借方 + 贷方 that names a balance but no
// opening (余额, 本期余额, 余额合计): the closing balance, as the last group
// of a 期初 | 本期发生 | 余额 header.
bool is_closing_group(std::string_view top) {
  // 本期余额 passes, 上年余额 does not, as a balance carried from before is an opening one. 期末余额 passes
  // too, which is why header_meanings looks for 期末 before adding it.
  return contains(top, "余额") && !contains(top, "期初") && !contains(top, "年初") && !contains(top, "月初") &&
         !contains(top, "上期") && !contains(top, "上年");
}

std::vector<MeaningGuess> header_meanings(std::string_view parent, std::string_view child) {
  std::string top = normalized_header(parent);
  const std::string bottom = normalized_header(child);
  // 余额 over 借方 becomes 期末余额借方 and is read as ClosingDebit at 0.95. Without the added word it would
  // look like turnover. An empty child is left out, so a lone 余额 keeps its weaker reading below.
  if (!bottom.empty() && is_closing_group(top) && !contains(top, "期末")) top = "期末" + top;
  const std::string text = top + bottom;
  if (text.empty()) return {};
  std::vector<MeaningGuess> guesses;
  // A lone 余额 column: the closing balance when nothing else is (a balance
  // by bank account with one signed column); weaker than any 期末 header.
  if (text == "余额" || text == "账面余额" || text == "余额金额") guesses.push_back({Meaning::ClosingAmount, 0.65});
  if (const auto synonym = synonym_of(text)) guesses.push_back(*synonym);
  if (const auto item = item_meaning(text)) guesses.push_back(*item);
  // A definite meaning is kept as it is; Direction and Known still leave room for a reading by
  // period and side.
  if (guesses.empty() || guesses.front().meaning == Meaning::Direction ||
      guesses.front().meaning == Meaning::Known) {
    for (const auto& guess : amount_meanings(text)) {
      // A Known from amount_meanings is taken when there is no guess yet; otherwise it would add
      // nothing to the one already there.
      if (guesses.empty() || guess.meaning != Meaning::Known) guesses.insert(guesses.begin(), guess);
    }
  }
  if (guesses.empty()) {
    // Longer headers that end in a known one of three or more characters:
    // 明细科目编码, 一级科目名称.
    for (const auto& synonym : kSynonyms) {
      // The size is in bytes, and these Chinese characters take three each in UTF-8, so 9 means
      // three characters. Shorter entries such as 号 or 名称 end too many unrelated headers.
      if (synonym.text.size() >= 9 && synonym.meaning != Meaning::Known && ends_with(text, synonym.text)) {
        // The first match in table order counts, not the longest: a longer header ending in 总账科目编码
        // meets 科目编码 first and gets 1.0 * 0.8 = 0.8.
        guesses.push_back({synonym.meaning, synonym.score * 0.8});
        break;
      }
    }
  }
  // Callers that take the first guess as the best rely on this order; at equal scores the guess
  // inserted further forward stays ahead.
  std::stable_sort(guesses.begin(), guesses.end(),
                   [](const MeaningGuess& a, const MeaningGuess& b) { return a.score > b.score; });
  return guesses;
}

bool is_group_label(std::string_view text) {
  const std::string normalized = normalized_header(text);
  // The whole normalized text has to match: 期初余额(元) is a group label, 期初余额借方 is not.
  return std::find(kGroupLabels.begin(), kGroupLabels.end(), normalized) != kGroupLabels.end();
}

bool is_side_label(std::string_view text) {
  const std::string normalized = normalized_header(text);
  return std::find(kSideLabels.begin(), kSideLabels.end(), normalized) != kSideLabels.end();
}

std::string_view meaning_name(Meaning meaning) {
  // There is no default case, so a compiler that warns about unhandled enumerators can point to a
  // meaning added without a name here.
  switch (meaning) {
    case Meaning::AccountCode: return "科目编码";
    case Meaning::AccountName: return "科目名称";
    case Meaning::AccountDirection: return "科目方向";
    case Meaning::Direction: return "方向";
    case Meaning::OpeningDebit: return "期初借方";
    case Meaning::OpeningCredit: return "期初贷方";
    case Meaning::OpeningDirection: return "期初方向";
    case Meaning::OpeningAmount: return "期初余额";
    case Meaning::Debit: return "本期借方";
    case Meaning::Credit: return "本期贷方";
    case Meaning::ClosingDebit: return "期末借方";
    case Meaning::ClosingCredit: return "期末贷方";
    case Meaning::ClosingDirection: return "期末方向";
    case Meaning::ClosingAmount: return "期末余额";
    case Meaning::YearToDate: return "本年累计";
    case Meaning::Date: return "日期";
    case Meaning::Year: return "年";
    case Meaning::Month: return "月";
    case Meaning::Day: return "日";
    case Meaning::VoucherType: return "凭证字";
    case Meaning::VoucherNumber: return "凭证号";
    case Meaning::LineNumber: return "分录号";
    case Meaning::Summary: return "摘要";
    case Meaning::ItemCode: return "核算项目编码";
    case Meaning::ItemName: return "核算项目名称";
    case Meaning::Known: return "其他";
  }
  // Reached for a value outside the enumerators, where the function would otherwise end without
  // returning anything.
  return "其他";
}

}  // namespace tabrivo::recognition
