/*
 * Joins the parts of each upload in arrival order and moves the whole text out on take, which also
 * forgets the id.
 */
#include "app/bridge/argument_parts.h"

namespace tabrivo::app {

void ArgumentParts::append(const std::string& upload, std::string_view part) {
  uploads_[upload].append(part);
}

std::optional<std::string> ArgumentParts::take(const std::string& upload) {
  const auto found = uploads_.find(upload);
  if (found == uploads_.end()) return std::nullopt;
  std::string whole = std::move(found->second);
  uploads_.erase(found);
  return whole;
}

}  // namespace tabrivo::app
