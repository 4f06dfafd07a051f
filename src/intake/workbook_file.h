// A workbook file opened for reading, refused unless it is a regular file
// within the size limit. Platform-specific: the POSIX version opens without
// waiting on a pipe, the Windows one opens the UTF-16 path and asks the
// handle's type.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>

namespace tabrivo::intake {

using FileHandle = std::unique_ptr<std::FILE, decltype(&std::fclose)>;

struct OpenedFile {
  FileHandle file;
  std::uint64_t size;
};

// The file opened for reading and its size, checked against
// kMaxWorkbookFileBytes. Throws WorkbookOpenError: NoPermission, Locked,
// NotRegularFile (a folder, device or pipe), TooLarge or Unreadable.
OpenedFile open_checked(const std::filesystem::path& path);

}  // namespace tabrivo::intake
