/*
 * Splits a save path into folder, stem and extension, then uses those parts both to build numbered
 * file names and to recognise them again in the folder. number_in is the inverse of file_name: a
 * change to the name pattern has to be made in both, or earlier files are no longer found.
 * error_rows_text stands apart and joins row numbers into a message.
 */
#include "generation/output_naming.h"

#include <fmt/format.h>

#include <algorithm>
#include <utility>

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
  // The last dot splits the name: "a.b.xlsx" gives stem "a.b" and extension "xlsx". With ".xlsx"
  // the whole name becomes the stem.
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

namespace {

// The n of "{stem}-{n}.{extension}", or 0 when `name` is not such a name.
std::size_t number_in(const OutputNames& names, std::string_view name) {
  const std::string prefix = names.stem + "-";
  const std::string suffix = "." + names.extension;
  // The length check ensures that prefix and suffix do not overlap and that digits.front() below
  // has a character to read.
  if (name.size() <= prefix.size() + suffix.size() || !name.starts_with(prefix) || !name.ends_with(suffix)) {
    return 0;
  }
  const std::string_view digits = name.substr(prefix.size(), name.size() - prefix.size() - suffix.size());
  // Nine digits fit even a 32-bit size_t. A leading zero is refused because file_name writes none,
  // which also keeps 0 free to mean no match.
  if (digits.size() > 9 || digits.front() == '0') return 0;
  std::size_t number = 0;
  for (const char digit : digits) {
    if (digit < '0' || digit > '9') return 0;
    number = number * 10 + static_cast<std::size_t>(digit - '0');
  }
  return number;
}

}  // namespace

std::vector<std::filesystem::path> OutputNames::existing_files() const {
  std::vector<std::pair<std::size_t, std::filesystem::path>> found;
  std::error_code error;
  const std::filesystem::path folder = directory.empty() ? std::filesystem::path(".") : directory;
  for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    const std::size_t number = number_in(*this, utf8_of(it->path().filename()));
    // Joined to directory, not folder, so an empty directory yields a bare file name without "./".
    if (number > 0) found.emplace_back(number, directory / it->path().filename());
  }
  // Pairs compare by number first, so file 10 follows file 9; as text it would come before it.
  std::sort(found.begin(), found.end());
  std::vector<std::filesystem::path> files;
  for (auto& [number, path] : found) files.push_back(std::move(path));
  return files;
}

std::vector<std::filesystem::path> OutputNames::files_above(std::size_t written) const {
  std::vector<std::filesystem::path> files;
  for (auto& path : existing_files()) {
    if (number_in(*this, utf8_of(path.filename())) > written) files.push_back(std::move(path));
  }
  return files;
}

std::string error_rows_text(std::string_view prefix, const ErrorRows& rows, std::string_view end) {
  std::string text(prefix);
  const std::size_t shown = std::min<std::size_t>(rows.size(), 3);
  for (std::size_t i = 0; i < shown; ++i) {
    if (i > 0) text += texts::kErrorRowsJoin;
    text += fmt::format("{}", rows[i]);
  }
  // The count is of entries, not distinct rows: 5, 7, 5, 9 shows the first three and then 4.
  if (rows.size() > 3) text += fmt::format("{}{}", texts::kErrorRowsMore, rows.size());
  text += end;
  return text;
}

}  // namespace tabrivo::generation
