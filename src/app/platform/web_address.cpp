/*
 * Accepts an address only when it has an http or https scheme, something after it, and no spaces
 * or control characters.
 */
#include "app/platform/web_address.h"

namespace tabrivo::app {
namespace {

// Folds only `text`, so `prefix` must be given in lower case.
bool starts_with_ignoring_case(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t index = 0; index < prefix.size(); ++index) {
    char c = text[index];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != prefix[index]) return false;
  }
  return true;
}

}  // namespace

bool is_web_address(std::string_view address) {
  std::string_view rest;
  if (starts_with_ignoring_case(address, "https://")) {
    rest = address.substr(8);
  } else if (starts_with_ignoring_case(address, "http://")) {
    rest = address.substr(7);
  } else {
    return false;
  }
  if (rest.empty() || rest.front() == '/') return false;
  // Control characters and spaces never belong in an address we hand on.
  for (const char c : address) {
    // Compared as unsigned, since UTF-8 bytes above 0x7f could otherwise be negative and be
    // refused.
    if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7f) return false;
  }
  return true;
}

}  // namespace tabrivo::app
