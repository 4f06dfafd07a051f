// The program's log: technical causes of failures go here, never to the user.
// Lines go to standard error; any thread may log.
#pragma once

#include <string_view>

namespace tabrivo::common {

enum class LogLevel { Info, Warning, Error };

void log(LogLevel level, std::string_view message);

inline void log_info(std::string_view message) { log(LogLevel::Info, message); }
inline void log_warning(std::string_view message) { log(LogLevel::Warning, message); }
inline void log_error(std::string_view message) { log(LogLevel::Error, message); }

// Lines below this level are dropped; Info by default, Warning when the
// environment sets TABRIVO_LOG=warning (tests and scripts keep stderr quiet).
void set_log_threshold(LogLevel level) noexcept;

}  // namespace tabrivo::common
