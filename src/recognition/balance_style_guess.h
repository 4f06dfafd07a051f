// How a folder's account balance shows its balance direction, guessed from
// the balance's column headers when the home page is given a folder: a
// 借方/贷方 pair of balance columns, a 方向 column beside one balance
// column, or one signed balance column. The page pre-selects the guess and
// names the file it came from; the user may change it.
#pragma once

#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>

#include "intake/sheet_head.h"

namespace tabrivo::recognition {

struct StyleGuess {
  std::string style;  // one of domain::kBalanceStyles, or "" when unsure
  std::string file;   // the workbook's file name the guess came from
  std::string why;    // a short Chinese reason the page shows
};

// The style the head's headers show; style "" when they show none.
StyleGuess balance_style_of_head(const intake::SheetHead& head);

struct StyleLimits {
  std::size_t files = 20;    // balance-like sheets looked at
  intake::HeadLimits head;   // each head read (rows, file bytes)
  std::chrono::milliseconds budget{3000};  // for the whole folder
};

// The style of the first balance-like sheet of the folder whose headers show
// one (sheets named or headed as an account balance, the auxiliary balance
// excepted); style "" when none does within the limits.
StyleGuess suggest_balance_style(std::string_view folder_path, const StyleLimits& limits = {});

}  // namespace tabrivo::recognition
