/*
 * Keeps two sets of paths behind one mutex, so different threads can record outputs and ask about
 * them.
 */
#include "app/platform/written_outputs.h"

namespace tabrivo::app {

void WrittenOutputs::remember(const std::vector<std::filesystem::path>& files) {
  const std::lock_guard lock(mutex_);
  // Normalising makes "out/../a.xlsx" and "a.xlsx" one entry. It works on the text alone: links
  // are not followed, and a relative path does not match its absolute form.
  for (const auto& file : files) files_.insert(file.lexically_normal());
}

bool WrittenOutputs::contains(const std::filesystem::path& file) const {
  const std::lock_guard lock(mutex_);
  return files_.contains(file.lexically_normal());
}

void WrittenOutputs::remember_report(const std::filesystem::path& report) {
  const std::lock_guard lock(mutex_);
  files_.insert(report.lexically_normal());
  reports_.insert(report.lexically_normal());
}

bool WrittenOutputs::is_report(const std::filesystem::path& file) const {
  const std::lock_guard lock(mutex_);
  return reports_.contains(file.lexically_normal());
}

WrittenOutputs& written_outputs() {
  // Built on first use, once even when threads race to it.
  static WrittenOutputs outputs;
  return outputs;
}

}  // namespace tabrivo::app
