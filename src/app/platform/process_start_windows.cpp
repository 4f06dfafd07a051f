/*
 * Switches the console to UTF-8 and the streams to raw bytes, and rebuilds the arguments from the
 * system's UTF-16 command line instead of the argv passed in.
 */
#include "app/platform/process_start.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>
// After windows.h: needs its types.
#include <shellapi.h>

#include <cstdio>

namespace tabrivo::app {
namespace {

std::string utf8_of(const wchar_t* text) {
  const int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
  // The size counts the terminating zero: "ab" gives 3, empty text 1 and a failed conversion 0, so
  // the last two both become an empty string.
  if (size <= 1) return {};
  std::string out(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text, -1, out.data(), size, nullptr, nullptr);
  out.pop_back();  // the terminating zero
  return out;
}

}  // namespace

void prepare_standard_streams() {
  SetConsoleOutputCP(CP_UTF8);
  SetConsoleCP(CP_UTF8);
  _setmode(_fileno(stdin), _O_BINARY);
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
}

std::vector<std::string> utf8_arguments(int argc, char** argv) {
  int count = 0;
  LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count);
  // Falls back to argv, whose bytes are then not converted.
  if (wide == nullptr) return {argv, argv + argc};
  std::vector<std::string> arguments;
  arguments.reserve(static_cast<std::size_t>(count));
  for (int index = 0; index < count; ++index) arguments.push_back(utf8_of(wide[index]));
  LocalFree(wide);
  return arguments;
}

}  // namespace tabrivo::app
