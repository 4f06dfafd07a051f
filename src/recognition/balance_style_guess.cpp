#include "recognition/balance_style_guess.h"

#include <fmt/format.h>

#include <algorithm>
#include <vector>

#include "common/domain_texts.h"
#include "common/path_text.h"
#include "intake/folder_scan.h"
#include "recognition/sheet_type_guess.h"

namespace tabrivo::recognition {
namespace {

bool has(std::string_view text, std::string_view word) { return text.find(word) != std::string_view::npos; }

bool is_direction_header(std::string_view text) {
  return has(text, "方向") || text == "借或贷" || text == "借/贷" || text == "借贷";
}

std::string_view cell(const intake::SheetHead& head, std::size_t row, std::size_t column) {
  if (row >= head.size() || column >= head[row].size()) return {};
  return head[row][column];
}

StyleGuess guess(std::string_view style, std::string why) { return {std::string(style), {}, std::move(why)}; }

}  // namespace

StyleGuess balance_style_of_head(const intake::SheetHead& head) {
  struct Column {
    std::size_t position;
    std::string text;
  };
  std::vector<Column> directions;
  std::vector<Column> single_balances;
  std::string debit_balance;
  std::string credit_balance;
  for (std::size_t r = 0; r < head.size(); ++r) {
    // A title or period line (科目余额表, 2023年1月) holds one text: no header row.
    if (std::count_if(head[r].begin(), head[r].end(), [](const std::string& t) { return !t.empty(); }) < 2) continue;
    for (std::size_t c = 0; c < head[r].size(); ++c) {
      const std::string& text = head[r][c];
      if (text.empty()) continue;
      if (is_direction_header(text)) {
        directions.push_back({c, text});
        continue;
      }
      if (!has(text, "余额")) continue;
      if (has(text, "借")) {
        debit_balance = text;
      } else if (has(text, "贷")) {
        credit_balance = text;
      } else if (cell(head, r + 1, c).starts_with("借") && cell(head, r + 1, c + 1).starts_with("贷")) {
        // A merged 期末余额 over its 借方 and 贷方 columns.
        return guess(domain::kStyleTwoColumns, fmt::format("表头“{}”下分“{}”“{}”两列", text, cell(head, r + 1, c),
                                                           cell(head, r + 1, c + 1)));
      } else {
        single_balances.push_back({c, text});
      }
    }
  }
  // A direction column is the balance's when it names a balance (期末方向),
  // when there is one per balance, or when it stands beside the only balance
  // column; a lone 方向 beside opening and closing balances is the account's
  // own direction, which signed balances may show as well.
  const auto names_balance = [](const Column& d) {
    return has(d.text, "期初") || has(d.text, "期末") || has(d.text, "年初") || has(d.text, "余额");
  };
  const auto beside_only_balance = [&](const Column& d) {
    return single_balances.size() == 1 &&
           (d.position + 1 == single_balances[0].position || single_balances[0].position + 1 == d.position);
  };
  // The reason shown names the column that decides best.
  auto deciding = std::find_if(directions.begin(), directions.end(), names_balance);
  if (deciding == directions.end() && directions.size() >= 2) deciding = directions.begin();
  if (deciding == directions.end()) deciding = std::find_if(directions.begin(), directions.end(), beside_only_balance);
  if (deciding != directions.end()) {
    return guess(domain::kStyleDirectionColumn, fmt::format("表头有“{}”列", deciding->text));
  }
  if (!debit_balance.empty() && !credit_balance.empty()) {
    return guess(domain::kStyleTwoColumns, fmt::format("表头有“{}”“{}”两列", debit_balance, credit_balance));
  }
  if (single_balances.empty() || !debit_balance.empty() || !credit_balance.empty()) return {};
  // The closing balance names the style best when the head has several.
  const auto closing = std::find_if(single_balances.begin(), single_balances.end(),
                                    [](const Column& b) { return has(b.text, "期末"); });
  const std::string& shown = (closing != single_balances.end() ? *closing : single_balances.front()).text;
  if (directions.empty()) return guess(domain::kStyleSigned, fmt::format("表头只有一列“{}”，没有方向列", shown));
  return guess(domain::kStyleSigned, fmt::format("表头只有一列“{}”，“{}”列是科目的方向", shown, directions.front().text));
}

StyleGuess suggest_balance_style(std::string_view folder_path, const StyleLimits& limits) {
  const intake::ScanResult listing = intake::scan_folder(folder_path);
  // Sheets named as a balance first, then those whose names say nothing;
  // those named as anything else are not read.
  std::vector<const intake::ExcelData*> named;
  std::vector<const intake::ExcelData*> unnamed;
  for (const auto& file : listing.files) {
    if (!file.reason.empty()) continue;
    const std::string file_name = common::utf8_of(common::path_from_utf8(file.file_path).filename());
    const std::string by_name = guess_sheet_type(file_name, file.sheet_name, {});
    if (by_name == domain::kSheetBalance) {
      named.push_back(&file);
    } else if (by_name.empty()) {
      unnamed.push_back(&file);
    }
  }
  // By path, so that the same folder always gives the same guess.
  const auto by_path = [](const intake::ExcelData* a, const intake::ExcelData* b) { return a->file_path < b->file_path; };
  std::sort(named.begin(), named.end(), by_path);
  std::sort(unnamed.begin(), unnamed.end(), by_path);
  named.insert(named.end(), unnamed.begin(), unnamed.end());

  intake::HeadLimits head_limits = limits.head;
  head_limits.deadline = std::min(head_limits.deadline, std::chrono::steady_clock::now() + limits.budget);
  std::size_t looked_at = 0;
  for (const intake::ExcelData* file : named) {
    if (looked_at == limits.files) break;
    ++looked_at;
    const auto head = intake::read_sheet_head(file->file_path, file->sheet_name, head_limits);
    if (!head) continue;
    const std::string file_name = common::utf8_of(common::path_from_utf8(file->file_path).filename());
    if (guess_sheet_type(file_name, file->sheet_name, *head) != domain::kSheetBalance) continue;
    StyleGuess found = balance_style_of_head(*head);
    if (found.style.empty()) continue;
    found.file = file_name;
    return found;
  }
  return {};
}

}  // namespace tabrivo::recognition
