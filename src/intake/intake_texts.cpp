/*
 * Turns a ReadFailure into the Chinese sentence a user reads. The scan, open and sheet functions
 * each fill a template from the header with names and a cause. cause_text supplies the fixed
 * wording, and for open and sheet failures cause_with_detail may add the technical text. No state
 * is kept, so calls may come in any order.
 */
#include "intake/intake_texts.h"

#include <fmt/format.h>

namespace tabrivo::intake::texts {
namespace {

// The default branch also takes causes added later, so a new one is shown without its what() until
// it is listed here.
std::string cause_with_detail(const ReadFailure& failure) {
  const std::string_view cause = cause_text(failure.cause());
  switch (failure.cause()) {
    case FailureCause::Damaged:
    case FailureCause::TooLarge:
    case FailureCause::Unsupported:
    case FailureCause::SparseRange:
      return fmt::format("{}（{}）", cause, failure.what());
    default:
      return std::string(cause);
  }
}

}  // namespace

std::string_view cause_text(FailureCause cause) noexcept {
  switch (cause) {
    case FailureCause::Damaged:
      return "文件已损坏";
    case FailureCause::NotWorkbook:
      return "不是Excel工作簿";
    case FailureCause::TooLarge:
      return "文件过大";
    case FailureCause::NoPermission:
      return "没有读取权限";
    case FailureCause::Locked:
      return "文件正在被其他程序使用";
    case FailureCause::Unreadable:
      return "文件无法读取，可能已被移动或删除";
    case FailureCause::Unsupported:
      return "格式不受支持，请用Excel另存为.xlsx后重试";
    case FailureCause::SparseRange:
      return "已用区域远大于其中的数据，请删除数据以外的多余行列后重试";
    case FailureCause::TooManyRows:
      // The limits in this text and the next three are typed out, so a changed limit must be
      // changed here too.
      return "行数超过了一个工作表最多能有的1,048,576行，表格程序也无法打开它。请把数据分到多个工作表，或导出为CSV文件后重试";
    case FailureCause::TooManySheets:
      return "工作表超过4,096个，超出本程序能读取的数量。请删除多余的工作表，或把需要的工作表另存为新文件后重试";
    case FailureCause::TooManyStrings:
      return "文本（共享字符串）超过4,194,304条，超出本程序能读取的数量。请在表格程序中另存为新文件，或导出为CSV文件后重试";
    case FailureCause::TooManyCells:
      return "一个工作表中有数据的单元格超过24,000,000个，超出本程序能读取的数量。请把数据分到多个文件后重试";
    case FailureCause::NotRegularFile:
      return "不是普通文件（而是管道、设备或文件夹等），无法读取";
    case FailureCause::InvalidText:
      return "有的文字不符合文件的字符编码（文件可能已损坏，或导出时用了错误的编码），为免数据被改动，不读取这个文件。请重新导出后重试";
    case FailureCause::RepeatedSheetName:
      return "有两个工作表同名，后一个无法选择。请在表格程序中给其中一个改名后重试";
  }
  // Every enumerator returns above; this covers a value outside the enum.
  return "文件无法读取";
}

std::string scan_reason(std::string_view file_name, const ReadFailure& failure) {
  // fmt::runtime leaves the template unchecked until the call: more placeholders than arguments
  // throw fmt::format_error.
  return fmt::format(fmt::runtime(kFileCannotOpen), file_name, cause_text(failure.cause()));
}

std::string open_failure(std::string_view file_name, const ReadFailure& failure) {
  return fmt::format(fmt::runtime(kFileCannotOpen), file_name, cause_with_detail(failure));
}

std::string sheet_failure(std::string_view file_name, std::string_view sheet, const ReadFailure& failure) {
  return fmt::format(fmt::runtime(kSheetCannotRead), file_name, sheet, cause_with_detail(failure));
}

}  // namespace tabrivo::intake::texts
