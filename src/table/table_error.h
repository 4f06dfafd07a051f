// Failures of table operations: a missing or repeated column, columns of
// different lengths, a key column that is not text. The text names the
// column and is readable by a user, so a cleaning can report it as is.
#pragma once

#include "common/display_error.h"

namespace tabrivo::table {

class TableError : public common::DisplayError {
 public:
  using DisplayError::DisplayError;
};

}  // namespace tabrivo::table
