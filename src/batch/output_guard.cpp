#include "batch/output_guard.h"

#include <fmt/format.h>

#include "batch/batch_texts.h"
#include "batch/run_record.h"
#include "common/path_text.h"

namespace tabrivo::batch {
namespace fs = std::filesystem;
namespace {

using common::utf8_of;

fs::path resolved(const fs::path& path) {
  std::error_code error;
  fs::path canonical = fs::weakly_canonical(fs::absolute(path), error);
  return error ? fs::absolute(path).lexically_normal() : canonical;
}

bool is_numbered_output_name(const std::string& stem, const std::string& name) {
  const std::string prefix = stem + "-";
  constexpr std::string_view kSuffix = ".xlsx";
  if (name.size() <= prefix.size() + kSuffix.size() || !name.starts_with(prefix) || !name.ends_with(kSuffix)) {
    return false;
  }
  const std::string_view digits(name.data() + prefix.size(), name.size() - prefix.size() - kSuffix.size());
  return digits.find_first_not_of("0123456789") == std::string_view::npos;
}

}  // namespace

bool run_may_write(const fs::path& output, const fs::path& file) {
  const fs::path target = resolved(file);
  const fs::path folder = resolved(output.parent_path().empty() ? fs::path(".") : output.parent_path());
  if (target == resolved(run_record_path(output))) return true;
  return target.parent_path() == folder && is_numbered_output_name(utf8_of(output.stem()), utf8_of(target.filename()));
}

std::optional<std::string> output_collision(const fs::path& output, const std::vector<KeptFile>& kept) {
  for (const auto& file : kept) {
    if (run_may_write(output, file.path)) {
      return fmt::format(fmt::runtime(texts::kOutputWouldReplace), utf8_of(output), file.role,
                         utf8_of(file.path));
    }
  }
  return std::nullopt;
}

std::optional<std::string> output_path_problem(const fs::path& output) {
  if (output.extension() != ".xlsx" || output.stem().empty()) {
    return fmt::format(fmt::runtime(texts::kOutputNotXlsx), utf8_of(output));
  }
  return std::nullopt;
}

}  // namespace tabrivo::batch
