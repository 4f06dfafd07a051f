// A program the process tests start in place of a help viewer: it writes
// the one argument it was given (as UTF-8) to "<argument>.seen", then ends
// with status 3 when the argument names "失败", waits a minute when it names
// "等待", else ends with 0.
#include <windows.h>
// After windows.h: needs its types.
#include <shellapi.h>

#include <string>

int main() {
  int count = 0;
  LPWSTR* arguments = CommandLineToArgvW(GetCommandLineW(), &count);
  if (arguments == nullptr || count != 2) return 2;
  const std::wstring argument = arguments[1];
  const int size = WideCharToMultiByte(CP_UTF8, 0, argument.c_str(), -1, nullptr, 0, nullptr, nullptr);
  std::string utf8(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, argument.c_str(), -1, utf8.data(), size, nullptr, nullptr);
  utf8.pop_back();
  const HANDLE seen = CreateFileW((argument + L".seen").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
  if (seen == INVALID_HANDLE_VALUE) return 2;
  DWORD written = 0;
  WriteFile(seen, utf8.data(), static_cast<DWORD>(utf8.size()), &written, nullptr);
  CloseHandle(seen);
  if (argument.find(L"失败") != std::wstring::npos) return 3;
  if (argument.find(L"等待") != std::wstring::npos) Sleep(60'000);
  return 0;
}
