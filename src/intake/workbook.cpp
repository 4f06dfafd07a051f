/*
 * Picks the reader for a workbook from its content and lists the sheets in it. A path is opened
 * with its size checked, and the first 64 KB are sniffed. A UTF-8 SpreadsheetML file is then
 * parsed piece by piece from the open file, while for other files the rest is read into memory and
 * the format is decided again on the whole. Buffers opened for reading are moved into their reader
 * by open_workbook_as. Listing follows the same path but asks the .xls and SpreadsheetML readers
 * to open for names only.
 */
#include "intake/workbook.h"

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "common/c_file.h"
#include "common/log.h"
#include "intake/text/csv_workbook.h"
#include "intake/text/html_workbook.h"
#include "intake/text/spreadsheet_ml_workbook.h"
#include "intake/xls/xls_workbook.h"
#include "intake/xlsx/xlsx_workbook.h"
#include "intake/workbook_file.h"
#include "intake/xlsx/xml_part.h"

namespace tabrivo::intake {
namespace {

constexpr std::uint8_t kZipSignature[4] = {'P', 'K', 0x03, 0x04};
constexpr std::uint8_t kEmptyZipSignature[4] = {'P', 'K', 0x05, 0x06};
constexpr std::uint8_t kCompoundFileSignature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
// Markup is recognised by its first few kilobytes, after any prologue.
constexpr std::size_t kSniffedBytes = 4096;
// Text has no NUL byte; binary data almost always has one early on.
constexpr std::size_t kTextCheckedBytes = 65536;

// The size test comes first so that memcmp never reads past a short input, which simply does not
// match.
bool starts_with(std::span<const std::uint8_t> bytes, std::span<const std::uint8_t> prefix) {
  return bytes.size() >= prefix.size() && std::memcmp(bytes.data(), prefix.data(), prefix.size()) == 0;
}

// Changes A to Z only, whatever the locale, so bytes of multi-byte characters stay as they are.
// The markers searched for in the result must be written in lower case.
std::string lower_ascii(std::span<const std::uint8_t> bytes) {
  std::string text(bytes.begin(), bytes.end());
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

// Fills `bytes` from `from` to its end with the file's next bytes.
void read_into(std::FILE* file, std::vector<std::uint8_t>& bytes, std::size_t from,
               const std::filesystem::path& path) {
  // When `from` equals the size there is nothing left to read, which is the case for a file that
  // fitted into the sniffed head.
  if (from < bytes.size() && std::fread(bytes.data() + from, 1, bytes.size() - from, file) != bytes.size() - from) {
    throw WorkbookOpenError("cannot read " + path.string() + ": " + std::strerror(errno), FailureCause::Unreadable);
  }
}

bool declares_utf8(std::span<const std::uint8_t> head) {
  const std::string encoding =
      xlsx::declared_encoding(std::string_view(reinterpret_cast<const char*>(head.data()), head.size()));
  // A missing declaration counts as UTF-8, the default of XML. Any other encoding sends the file
  // down the whole-file path.
  return encoding.empty() || encoding == "UTF-8" || encoding == "UTF8";
}

// A SpreadsheetML export is parsed as it is read: it is the bulkiest format
// (1.5 times the XML of the same sheet in a package), and holding it whole
// cost as much memory and time as parsing it.
std::unique_ptr<Workbook> stream_spreadsheet_ml(OpenedFile& opened, const std::vector<std::uint8_t>& head,
                                                const std::filesystem::path& path, bool names_only) {
  std::size_t head_used = 0;
  // The file position already stands behind the sniffed head, so the head is handed out first and
  // reading the file continues where it ends. With a capacity of 16384, a head of 65536 bytes
  // lasts four calls. The lambda refers to locals of this function and must not be called after it
  // returns.
  const auto read = [&](char* out, std::size_t capacity) -> std::size_t {
    if (head_used < head.size()) {
      const std::size_t length = std::min(capacity, head.size() - head_used);
      std::memcpy(out, head.data() + head_used, length);
      head_used += length;
      return length;
    }
    const std::size_t length = std::fread(out, 1, capacity, opened.file.get());
    // fread returns 0 both at the end of the file and on an error, and only ferror tells them
    // apart. Without this test a failed read would look like a file that ended early.
    if (length == 0 && std::ferror(opened.file.get()) != 0) {
      throw WorkbookOpenError("cannot read " + path.string() + ": " + std::strerror(errno), FailureCause::Unreadable);
    }
    return length;
  };
  try {
    return text::open_spreadsheet_ml_pieces(read, names_only);
  } catch (const std::length_error& error) {
    throw WorkbookOpenError(std::string("workbook structure too large: ") + error.what(), FailureCause::TooLarge);
  } catch (const std::bad_alloc&) {
    throw WorkbookOpenError("out of memory while opening", FailureCause::TooLarge);
  }
}

}  // namespace

std::optional<WorkbookFormat> detect_format(std::span<const std::uint8_t> bytes) noexcept {
  // The binary signatures are tested before the NUL check below, which would otherwise refuse
  // these files as unknown binary data.
  if (starts_with(bytes, kZipSignature) || starts_with(bytes, kEmptyZipSignature)) return WorkbookFormat::Xlsx;
  if (starts_with(bytes, kCompoundFileSignature)) return WorkbookFormat::Xls;
  if (bytes.empty()) return std::nullopt;
  // UTF-16 text (Excel's "Unicode text" export) has NUL bytes but is text.
  if (starts_with(bytes, std::array<std::uint8_t, 2>{0xFF, 0xFE}) ||
      starts_with(bytes, std::array<std::uint8_t, 2>{0xFE, 0xFF})) {
    return WorkbookFormat::Csv;
  }
  // The limit equals the size of the head that stream_or_read sniffs, so this check sees the same
  // bytes there as on the whole file.
  const std::size_t checked = std::min(bytes.size(), kTextCheckedBytes);
  if (std::memchr(bytes.data(), 0, checked) != nullptr) return std::nullopt;

  // Finds the first character that matters: with a UTF-8 byte order mark followed by "\r\n<",
  // `start` ends at 5.
  std::size_t start = starts_with(bytes, std::array<std::uint8_t, 3>{0xEF, 0xBB, 0xBF}) ? 3 : 0;
  while (start < bytes.size() && (bytes[start] == ' ' || bytes[start] == '\t' || bytes[start] == '\r' ||
                                  bytes[start] == '\n')) {
    ++start;
  }
  if (start < bytes.size() && bytes[start] == '<') {
    const std::string head = lower_ascii(bytes.subspan(start, std::min(kSniffedBytes, bytes.size() - start)));
    // Tested before the HTML markers, so a file that carries both within the sniffed part is
    // SpreadsheetML.
    if (head.find("urn:schemas-microsoft-com:office:spreadsheet") != std::string::npos) {
      return WorkbookFormat::SpreadsheetMl;
    }
    if (head.find("<html") != std::string::npos || head.find("<table") != std::string::npos ||
        head.find("<!doctype html") != std::string::npos) {
      return WorkbookFormat::Html;
    }
    // Other markup is refused here instead of falling through to CSV, where its tags would be read
    // as text fields.
    return std::nullopt;
  }
  return WorkbookFormat::Csv;
}

std::unique_ptr<Workbook> open_workbook_bytes(std::vector<std::uint8_t> bytes, std::string_view stem) {
  const auto format = detect_format(bytes);
  if (!format) throw WorkbookOpenError("the content is no workbook format we read", FailureCause::NotWorkbook);
  return open_workbook_as(std::move(bytes), *format, stem);
}

std::unique_ptr<Workbook> open_workbook_as(std::vector<std::uint8_t> bytes, WorkbookFormat format,
                                           std::string_view stem) {
  // Readers may fail with standard exceptions on oversized structures; both kinds are turned into
  // WorkbookOpenError so that callers see one error type with a cause.
  try {
    switch (format) {
      case WorkbookFormat::Xlsx:
        return xlsx::open_xlsx(std::move(bytes));
      case WorkbookFormat::Xls:
        return xls::open_xls(std::move(bytes));
      case WorkbookFormat::Csv:
        return text::open_csv(std::move(bytes), stem);
      case WorkbookFormat::SpreadsheetMl:
        return text::open_spreadsheet_ml(std::move(bytes));
      case WorkbookFormat::Html:
        return text::open_html(std::move(bytes), stem);
    }
  } catch (const std::length_error& error) {
    throw WorkbookOpenError(std::string("workbook structure too large: ") + error.what(), FailureCause::TooLarge);
  } catch (const std::bad_alloc&) {
    throw WorkbookOpenError("out of memory while opening", FailureCause::TooLarge);
  }
  // Each enumerator returns from the switch, so only a value outside the enumeration gets here.
  throw WorkbookOpenError("unknown format", FailureCause::NotWorkbook);
}

namespace {

// A UTF-8 SpreadsheetML file parsed as it is read; nullptr with `bytes`
// holding the whole file for every other file. When the head reads as
// SpreadsheetML so does the whole file (the sniff looks only at its start);
// anything else is decided on the whole file.
std::unique_ptr<Workbook> stream_or_read(const std::filesystem::path& path, std::vector<std::uint8_t>& bytes,
                                         bool names_only) {
  OpenedFile opened = open_checked(path);
  // A file of 200000 bytes gives a head of 65536 here, and the second read below adds the other
  // 134464. A file of 10000 bytes is complete after the first read.
  bytes.resize(std::min<std::uint64_t>(opened.size, kTextCheckedBytes));
  read_into(opened.file.get(), bytes, 0, path);
  if (detect_format(bytes) == WorkbookFormat::SpreadsheetMl && declares_utf8(bytes)) {
    // `bytes` still holds only the head after this return, so a caller may use it only when it got
    // nullptr.
    return stream_spreadsheet_ml(opened, bytes, path, names_only);
  }
  const std::size_t head = bytes.size();
  // Growing the vector keeps the head in place, so the file need not be rewound.
  bytes.resize(opened.size);
  read_into(opened.file.get(), bytes, head, path);
  return nullptr;
}

}  // namespace

std::unique_ptr<Workbook> open_workbook(const std::filesystem::path& path) {
  std::vector<std::uint8_t> bytes;
  if (auto streamed = stream_or_read(path, bytes, false)) return streamed;
  // The format is detected afresh here, because the head alone may lack something that rules a
  // format out.
  return open_workbook_bytes(std::move(bytes), path.stem().string());
}

namespace {

// Opened to list its sheets: the readers that can skip cells (shared
// strings, SpreadsheetML cells) do.
std::unique_ptr<Workbook> open_for_listing(const std::filesystem::path& path) {
  std::vector<std::uint8_t> bytes;
  if (auto streamed = stream_or_read(path, bytes, true)) return streamed;
  const auto format = detect_format(bytes);
  try {
    // `bytes` is moved only in a branch that leaves the function by returning or throwing, so the
    // last line still has the whole file. Content of no known format also goes there and is
    // refused.
    if (format == WorkbookFormat::Xls) return xls::open_xls(std::move(bytes), true);
    if (format == WorkbookFormat::SpreadsheetMl) return text::open_spreadsheet_ml(std::move(bytes), true);
  } catch (const std::length_error& error) {
    throw WorkbookOpenError(std::string("workbook structure too large: ") + error.what(), FailureCause::TooLarge);
  }
  return open_workbook_bytes(std::move(bytes), path.stem().string());
}

}  // namespace

std::vector<std::string> list_sheet_names(const std::filesystem::path& path) {
  // The names are copied into the result before the temporary workbook that owns them is
  // destroyed.
  return open_for_listing(path)->sheet_names();
}

std::vector<std::string> list_data_sheets(const std::filesystem::path& path) {
  const auto workbook = open_for_listing(path);
  // A reference into the workbook, which therefore has to stay alive through the loop. The index
  // into the names is also the one holds_data expects.
  const auto& names = workbook->sheet_names();
  std::vector<std::string> listed;
  for (std::size_t index = 0; index < names.size(); ++index) {
    // Stays true when the check throws, so a damaged sheet is logged and listed, and the loop goes
    // on with the next one.
    bool holds_data = true;
    try {
      holds_data = workbook->holds_data(index);
    } catch (const ReadFailure& failure) {
      common::log_info("listing " + path.string() + ": sheet " + names[index] + " listed unchecked: " + failure.what());
    } catch (const std::bad_alloc&) {
      common::log_info("listing " + path.string() + ": sheet " + names[index] + " listed unchecked: out of memory");
    }
    if (holds_data) listed.push_back(names[index]);
  }
  // With three sheets that are all empty, the first is listed alone. The second test keeps front()
  // from being called on a workbook without sheets.
  if (listed.empty() && !names.empty()) listed.push_back(names.front());
  return listed;
}

}  // namespace tabrivo::intake
