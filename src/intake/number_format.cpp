/*
 * Sorts number formats into Date, Duration or Number, by id for built-in ones and by scanning the
 * code for custom ones. The scan skips literal text and bracket blocks, remembers whether a date
 * letter turned up, and ends early at an elapsed-time block or an unclosed quote or bracket. The
 * two functions share no state.
 */
#include "intake/number_format.h"

#include <cctype>

namespace tabrivo::intake {

CellKind classify_builtin_format(std::uint32_t format_id) noexcept {
  // 14-22 dates and times of day; 45 and 47 minutes:seconds; 46 is [h]:mm:ss.
  // 27-36 and 50-58 are the locale date formats of East Asian Excel, which
  // the Chinese exports we read use for dates.
  if (format_id == 46) return CellKind::Duration;
  if ((format_id >= 14 && format_id <= 22) || (format_id >= 27 && format_id <= 36) ||
      format_id == 45 || format_id == 47 || (format_id >= 50 && format_id <= 58)) {
    return CellKind::Date;
  }
  return CellKind::Number;
}

CellKind classify_format_code(std::string_view code) noexcept {
  bool date = false;
  for (std::size_t pos = 0; pos < code.size(); ++pos) {
    const char c = code[pos];
    switch (c) {
      case '"': {
        const auto close = code.find('"', pos + 1);
        // Without a closing quote the rest is literal, so the letters seen so far decide.
        if (close == std::string_view::npos) return date ? CellKind::Date : CellKind::Number;
        pos = close;
        continue;
      }
      case '\\':
      case '_':
      case '*':
        ++pos;  // the next character is literal, padding or fill
        continue;
      case '[': {
        const auto close = code.find(']', pos + 1);
        if (close == std::string_view::npos) return date ? CellKind::Date : CellKind::Number;
        const std::string_view inside = code.substr(pos + 1, close - pos - 1);
        if (!inside.empty()) {
          const char first = static_cast<char>(std::tolower(static_cast<unsigned char>(inside[0])));
          // Elapsed needs one letter repeated: [hh] passes, while [Magenta] starts with m but
          // fails at a and is skipped, so its letters make no date.
          bool elapsed = first == 'h' || first == 'm' || first == 's';
          for (const char letter : inside) {
            if (std::tolower(static_cast<unsigned char>(letter)) != first) elapsed = false;
          }
          // Wins over date letters already seen: d [h]:mm is a Duration.
          if (elapsed) return CellKind::Duration;
        }
        pos = close;
        continue;
      }
      default:
        break;
    }
    const char lower = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (lower == 'y' || lower == 'm' || lower == 'd' || lower == 'h' || lower == 's') date = true;
  }
  return date ? CellKind::Date : CellKind::Number;
}

}  // namespace tabrivo::intake
