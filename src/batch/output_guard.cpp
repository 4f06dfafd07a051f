/*
 * Decides whether a run may write to an output path, and clears the record and report of an
 * earlier run. The checks go from the path's text, to the folder on disk, to clashes with files
 * that must be kept, and the first problem found is returned as a message. Names are compared
 * after links are resolved, while messages show paths as they were given where possible. Apart
 * from forget_previous_run, which deletes, the functions only look.
 */
#include "batch/output_guard.h"

#include <fmt/format.h>
#ifdef _WIN32
#include <io.h>
#else
#include <sys/vfs.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <array>

#include "batch/batch_texts.h"
#include "batch/run_record.h"
#include "checks/html_report.h"
#include "common/file_name_text.h"
#include "common/log.h"
#include "common/path_text.h"
#include "common/text.h"

namespace tabrivo::batch {
namespace fs = std::filesystem;
namespace {

using common::utf8_of;

// weakly_canonical resolves links in the part of the path that exists and normalises the rest, so
// a file not yet written can be compared too. On an error the plain absolute path has to do.
fs::path resolved(const fs::path& path) {
  std::error_code error;
  fs::path canonical = fs::weakly_canonical(fs::absolute(path), error);
  return error ? fs::absolute(path).lexically_normal() : canonical;
}

bool is_numbered_output_name(const std::string& stem, const std::string& name) {
  const std::string prefix = stem + "-";
  constexpr std::string_view kSuffix = ".xlsx";
  // The length test demands at least one character between the two parts and keeps the subtraction
  // below from wrapping. For stem "out", "out-12.xlsx" leaves 11 - 4 - 5 = 2 digits, while
  // "out-.xlsx" has 9 characters and fails.
  if (name.size() <= prefix.size() + kSuffix.size() || !name.starts_with(prefix) || !name.ends_with(kSuffix)) {
    return false;
  }
  const std::string_view digits(name.data() + prefix.size(), name.size() - prefix.size() - kSuffix.size());
  return digits.find_first_not_of("0123456789") == std::string_view::npos;
}

// A bare "out.xlsx" has an empty parent path, which stands for the current folder.
fs::path folder_of(const fs::path& output) {
  return output.parent_path().empty() ? fs::path(".") : output.parent_path();
}

fs::path report_path(const fs::path& output) {
  return folder_of(output) / common::path_from_utf8(checks::report_file_name(utf8_of(output.stem())));
}

// Device and kernel folders take writes as root and turn them into
// something other than files (/dev/full, /proc/sys/...); on Windows the
// device namespace (\\.\PhysicalDrive0, \\.\COM1) does the same.
bool is_system_folder(const fs::path& folder) {
#ifdef _WIN32
  const std::wstring& name = folder.native();
  return name.starts_with(L"\\\\.\\") || name.starts_with(L"\\\\?\\GLOBALROOT");
#else
  for (const fs::path root : {"/dev", "/proc", "/sys"}) {
    // Compares whole path components, not characters: /dev/shm lies under /dev, /devices does not.
    const auto [end, _] = std::mismatch(root.begin(), root.end(), folder.begin(), folder.end());
    if (end == root.end()) return true;
  }
  // Catches the same kinds of file system mounted under another path. A folder that cannot be
  // queried is not counted as a system folder.
  struct statfs info {};
  if (::statfs(folder.c_str(), &info) != 0) return false;
  constexpr std::array<long, 6> kKernelFileSystems = {
      0x9fa0,      // proc
      0x62656572,  // sysfs
      0x1cd1,      // devpts
      0x27e0eb,    // cgroup
      0x63677270,  // cgroup2
      0x64626720,  // debugfs
  };
  return std::find(kKernelFileSystems.begin(), kKernelFileSystems.end(), static_cast<long>(info.f_type)) !=
         kKernelFileSystems.end();
#endif
}

// What is there under a name the run writes, when it is anything but an
// ordinary file, followed through links.
bool taken_by_other_than_a_file(const fs::path& file) {
  // A name that does not exist, or a link that leads nowhere, gives false: nothing stands in the
  // way there.
  std::error_code error;
  const auto status = fs::status(file, error);
  return !error && fs::exists(status) && !fs::is_regular_file(status);
}

}  // namespace

// The bare output path is not itself a written name: for out.xlsx the run writes out-1.xlsx and so
// on, so a kept file called out.xlsx does not clash. A link that leads to out-3.xlsx in the folder
// does.
bool run_may_write(const fs::path& output, const fs::path& file) {
  const fs::path target = resolved(file);
  const fs::path folder = resolved(output.parent_path().empty() ? fs::path(".") : output.parent_path());
  if (target == resolved(run_record_path(output)) || target == resolved(report_path(output))) return true;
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
  // The comparison is case-sensitive, so "a.XLSX" is refused. A file named just ".xlsx" has no
  // extension by the filesystem library's rules and fails as well.
  if (output.extension() != ".xlsx" || output.stem().empty()) {
    return fmt::format(fmt::runtime(texts::kOutputNotXlsx), utf8_of(output));
  }
  // Every output name goes into messages, the run record and the lookup
  // formulas as text; a name that is no text cannot be written there.
#ifdef _WIN32
  // Names are UTF-16 there: only an unpaired surrogate is no text; shown
  // with U+FFFD in its place.
  std::wstring shown = output.native();
  bool valid = true;
  for (std::size_t index = 0; index < shown.size(); ++index) {
    const wchar_t unit = shown[index];
    const bool high = unit >= 0xD800 && unit <= 0xDBFF;
    const bool low = unit >= 0xDC00 && unit <= 0xDFFF;
    // A high unit followed by a low one is a single character, so both are passed over: D83D DE00
    // is valid, while D83D alone is replaced. The bounds test must come before the look ahead.
    if (high && index + 1 < shown.size() && shown[index + 1] >= 0xDC00 && shown[index + 1] <= 0xDFFF) {
      ++index;
    } else if (high || low) {
      shown[index] = 0xFFFD;
      valid = false;
    }
  }
  if (!valid) return fmt::format(fmt::runtime(texts::kOutputNameNotUtf8), utf8_of(fs::path(shown)));
#else
  if (!common::is_valid_utf8(output.native())) {
    return fmt::format(fmt::runtime(texts::kOutputNameNotUtf8), common::display_name(output.native()));
  }
#endif
  return std::nullopt;
}

std::optional<std::string> output_folder_problem(const fs::path& output) {
  // The checks use the resolved folder, so a link into a system folder is seen for what it is; the
  // messages use the folder as given.
  const fs::path folder = resolved(folder_of(output));
  const std::string shown = utf8_of(folder_of(output));
  std::error_code error;
  if (!fs::exists(folder, error)) return fmt::format(fmt::runtime(texts::kOutputFolderMissing), shown);
  if (!fs::is_directory(folder, error)) return fmt::format(fmt::runtime(texts::kOutputFolderNotFolder), shown);
  if (is_system_folder(folder)) return fmt::format(fmt::runtime(texts::kOutputFolderSystem), shown);
#ifdef _WIN32
  // The UTF-16 path; 2 asks for writing (Windows has no search right).
  const bool writable = ::_waccess(folder.c_str(), 2) == 0;
#else
  // Creating a file in a folder takes the write right and also the search right, which X_OK asks
  // for.
  const bool writable = ::access(folder.c_str(), W_OK | X_OK) == 0;
#endif
  if (!writable) {
    return fmt::format(fmt::runtime(texts::kOutputFolderNotWritable), shown);
  }
  std::vector<fs::path> written = {run_record_path(output), report_path(output)};
  const std::string stem = utf8_of(output.stem());
  // How many numbered outputs the run will write is not known here, so the existing names that fit
  // the pattern are collected. The error code overloads end the loop on a failure instead of
  // throwing.
  for (fs::directory_iterator entry(folder, error), end; !error && entry != end; entry.increment(error)) {
    if (is_numbered_output_name(stem, utf8_of(entry->path().filename()))) written.push_back(entry->path());
  }
  for (const auto& file : written) {
    if (taken_by_other_than_a_file(file)) {
      return fmt::format(fmt::runtime(texts::kOutputNameTaken), utf8_of(file));
    }
  }
  return std::nullopt;
}

// The order matters: the folder is looked at only once the path's text has passed, and the kept
// files only once the folder has.
std::optional<std::string> output_refusal(const fs::path& output, const std::vector<KeptFile>& kept) {
  if (auto problem = output_path_problem(output)) return problem;
  if (auto problem = output_folder_problem(output)) return problem;
  return output_collision(output, kept);
}

std::optional<std::string> forget_previous_run(const fs::path& output) {
  for (const fs::path& file : {run_record_path(output), report_path(output)}) {
    std::error_code error;
    // A link is removed itself, never what it names.
    fs::remove(file, error);
    if (error) {
      // The system's reason goes only to the log; the returned message names just the file. The
      // loop stops here, so a record that stays also leaves the report in place.
      common::log_error(fmt::format("output: {} not removed: {}", utf8_of(file), error.message()));
      return fmt::format(fmt::runtime(texts::kPreviousRecordKept), utf8_of(file));
    }
  }
  return std::nullopt;
}

}  // namespace tabrivo::batch
