/*
 * Writes each accepted message as one timestamped line to stderr, after comparing its level with
 * one process-wide atomic threshold that starts from the environment and can be replaced while
 * other threads log.
 */
#include "common/log.h"

#include <fmt/chrono.h>
#include <fmt/format.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>

namespace tabrivo::common {
namespace {

// The match is exact, so "WARNING" in capitals falls through to Info like an unset variable.
LogLevel threshold_from_environment() noexcept {
  const char* setting = std::getenv("TABRIVO_LOG");
  if (setting == nullptr) return LogLevel::Info;
  const std::string_view value(setting);
  if (value == "error") return LogLevel::Error;
  if (value == "warning") return LogLevel::Warning;
  return LogLevel::Info;
}

std::atomic<LogLevel>& threshold() {
  static std::atomic<LogLevel> level{threshold_from_environment()};
  return level;
}

std::string_view level_name(LogLevel level) {
  switch (level) {
    case LogLevel::Info: return "info";
    case LogLevel::Warning: return "warning";
    case LogLevel::Error: return "error";
  }
  return "?";
}

}  // namespace

void set_log_threshold(LogLevel level) noexcept { threshold().store(level); }

void log(LogLevel level, std::string_view message) {
  // Relies on the enum's order Info < Warning < Error.
  if (level < threshold().load()) return;
  static std::mutex mutex;
  const auto now = std::chrono::floor<std::chrono::milliseconds>(std::chrono::system_clock::now());
  const std::string line = fmt::format("{:%F %T} tabrivo {}: {}\n", now, level_name(level), message);
  // The line is built before locking, so threads wait only for the write itself.
  const std::lock_guard lock(mutex);
  std::fputs(line.c_str(), stderr);
}

}  // namespace tabrivo::common
