// Which of the four sheet types a listed sheet most likely is, from what is
// known before anyone opens it: the file's name (科目余额表2023.xlsx), the
// sheet's name and the texts of its first rows. The workflow page
// pre-selects the guess and the user confirms or changes it, so an unsure
// guess is no guess ("").
#pragma once

#include <chrono>
#include <string>
#include <string_view>

#include "intake/folder_scan.h"
#include "intake/sheet_head.h"

namespace tabrivo::recognition {

// One of domain::kSheetTypes, or "" when the names and the head do not
// point to one type.
std::string guess_sheet_type(std::string_view file_name, std::string_view sheet_name,
                             const intake::SheetHead& head);

// The same from the head's texts alone; "" when they do not say.
std::string sheet_type_from_head(const intake::SheetHead& head);

struct SheetTypeLimits {
  intake::HeadLimits head;  // each sheet's head read
  // All heads of one listing are read within this; the sheets after it are
  // guessed from their names.
  std::chrono::milliseconds budget{4000};
};

// Fills suggested_type of each listed sheet (those that opened).
void suggest_sheet_types(intake::ScanResult& listing, const SheetTypeLimits& limits = {});

}  // namespace tabrivo::recognition
