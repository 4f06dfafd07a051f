#include "intake/workbook.h"

#include <fstream>

#include "intake/xls/xls_workbook.h"
#include "intake/xlsx/xlsx_workbook.h"

namespace tabrivo::intake {

std::unique_ptr<Workbook> open_workbook_bytes(std::vector<std::uint8_t> bytes, WorkbookFormat format) {
  try {
    return format == WorkbookFormat::Xlsx ? xlsx::open_xlsx(std::move(bytes)) : xls::open_xls(std::move(bytes));
  } catch (const std::length_error& error) {
    throw WorkbookOpenError(std::string("workbook structure too large: ") + error.what());
  }
}

std::unique_ptr<Workbook> open_workbook(const std::filesystem::path& path, WorkbookFormat format) {
  std::ifstream file(path, std::ios::binary);
  std::error_code error;
  const auto size = std::filesystem::file_size(path, error);
  if (!file || error) throw WorkbookOpenError("cannot open " + path.string());
  std::vector<std::uint8_t> bytes(size);
  if (!file.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(size))) {
    throw WorkbookOpenError("cannot read " + path.string());
  }
  return open_workbook_bytes(std::move(bytes), format);
}

}  // namespace tabrivo::intake
