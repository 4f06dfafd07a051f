#include "generation/output_naming.h"

#include <fmt/format.h>

#include "generation/generation_texts.h"
#include "common/path_text.h"

namespace tabrivo::generation {
namespace {

using common::path_from_utf8;
using common::utf8_of;

}  // namespace

OutputNames OutputNames::from_save_path(std::string_view file_path) {
  const std::filesystem::path path = path_from_utf8(file_path);
  OutputNames names;
  names.directory = path.parent_path();
  names.directory_text = utf8_of(names.directory);
  const std::string file_name = utf8_of(path.filename());
  const auto dot = file_name.rfind('.');
  if (dot == std::string::npos || dot == 0) {
    // The save dialog always adds an extension; a hand-typed path without
    // one still gets readable workbooks.
    names.stem = file_name;
    names.extension = "xlsx";
  } else {
    names.stem = file_name.substr(0, dot);
    names.extension = file_name.substr(dot + 1);
  }
  return names;
}

std::string OutputNames::file_name(std::size_t number) const {
  return fmt::format("{}-{}.{}", stem, number, extension);
}

std::filesystem::path OutputNames::file_path(std::size_t number) const {
  return directory / path_from_utf8(file_name(number));
}

std::string error_rows_text(std::string_view prefix, const ErrorRows& rows, std::string_view end) {
  std::string text(prefix);
  const std::size_t shown = std::min<std::size_t>(rows.size(), 3);
  for (std::size_t i = 0; i < shown; ++i) {
    if (i > 0) text += texts::kErrorRowsJoin;
    text += fmt::format("{}", rows[i]);
  }
  if (rows.size() > 3) text += fmt::format("{}{}", texts::kErrorRowsMore, rows.size());
  text += end;
  return text;
}

}  // namespace tabrivo::generation
