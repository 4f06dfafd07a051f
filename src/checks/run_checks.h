// All checks of a conversion, in the order the user reads them: the rows
// first, then the books.
#pragma once

#include <vector>

#include "checks/check.h"
#include "checks/check_input.h"

namespace tabrivo::checks {

// Runs the checks that apply to the tables present: the journal checks only
// with a journal, the auxiliary ones only with auxiliary tables. Completes
// the auxiliary detail accounts with the lines no journal line matches.
std::vector<Check> run_checks(CheckInput& input);

}  // namespace tabrivo::checks
