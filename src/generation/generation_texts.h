// User-facing texts of the generation run and the sheet writers, in one
// place. Placeholders in braces are filled with fmt.
#pragma once

#include <string_view>

namespace tabrivo::generation::texts {

// Progress lines (write_progress).
inline constexpr std::string_view kCheckingCompleteness = "请稍后…………正在检查所需数据的完整性…………";
inline constexpr std::string_view kGeneratingBalance = "请稍后…………正在生成“科目余额表-1”数据表…………";
inline constexpr std::string_view kBalanceDone = "请稍后…………“科目余额表-1”数据表生成完成…………";
inline constexpr std::string_view kPreparingJournal = "请稍后…………正在准备序时账数据…………";
inline constexpr std::string_view kPreparingAuxBalance = "请稍后…………正在准备辅助余额表所需数据…………";
inline constexpr std::string_view kPreparingAuxDetail = "请稍后…………正在准备辅助明细账所需数据…………";
// {} is the sheet name, e.g. 凭证表-2.
inline constexpr std::string_view kGeneratingSheet = "请稍后…………正在生成“{}”数据表…………";
inline constexpr std::string_view kSheetDone = "请稍后…………“{}”数据表生成完成…………";
// {0} stem, {1} file number, {2} file count.
inline constexpr std::string_view kSavingFile = "数据写入完成，正在保存文件{0}-{1}, {1}/{2}，请稍后…………";
inline constexpr std::string_view kFileSaved = "文件：{0}-{1}, {1}/{2}创建完成";
inline constexpr std::string_view kAllFilesSaved = "{0}/{0} 文件创建全部完成，正在清理缓存，请稍后…………";
inline constexpr std::string_view kAuxDetailUnmatched =
    "辅助明细账中的凭证编号与序时账中的凭证编号无法对应，请核查辅助明细账是否存在重复或错误项";

// Titles of the result after the files are written; {} the count.
inline constexpr std::string_view kChecksFailedTitle = "文件已生成，但有{}项检查未通过";
inline constexpr std::string_view kChecksWarnedTitle = "文件已生成，有{}项检查需要注意";
inline constexpr std::string_view kChecksNotCheckedTitle = "文件已生成，有{}项检查没有可比较的数据，未核对";
inline constexpr std::string_view kChecksPassedTitle = "文件已生成，全部检查通过";
// {} the report file.
inline constexpr std::string_view kReportNotWritten = "检查报告“{}”未能写入，请确认保存位置可以写入。";

// Finish texts.
inline constexpr std::string_view kFinishedWithErrors =
    "生成前端数据完成，但数据有错误：{}，请检查标红的单元格，确保源数据无问题后，将错误反馈给作者";
// {0} stem, {1} extension.
inline constexpr std::string_view kFinishedCleanly = "生成前端数据完成，文件储存在：{0}-*.{1}";
// Appended to the finish text; {0} the files, joined with kFileJoin.
inline constexpr std::string_view kStaleFiles = "。注意：文件夹中另有之前生成的 {0}，不属于本次结果，请勿一并导入";
inline constexpr std::string_view kFileJoin = "、";

// Error summary entries.
inline constexpr std::string_view kAuxDetailUnmatchedSummary = "辅助明细账有凭证不在序时账中，已剔除，请核实源数据。";
inline constexpr std::string_view kErrorRowsPrefix = "{}的第";  // {} is the sheet name
inline constexpr std::string_view kErrorRowsEnd = "行。";
inline constexpr std::string_view kErrorRowsShortEnd = "行";
inline constexpr std::string_view kErrorRowsJoin = "、";
inline constexpr std::string_view kErrorRowsMore = "...共";

// Completeness check: "缺少" + the missing tables + this tail.
inline constexpr std::string_view kMissingHead = "缺少";
inline constexpr std::string_view kMissingTail =
    "的数据，请根据文件选择目标数据表类型，设置完成对应关系并确定，等待数据处理完成后重试！";
inline constexpr std::string_view kBalanceTableName = "科目余额表";
inline constexpr std::string_view kJournalName = "序时账";
inline constexpr std::string_view kAuxBalanceName = "辅助科目余额表";
inline constexpr std::string_view kAuxDetailName = "辅助明细账";
inline constexpr std::string_view kMissingJoin = "、";
inline constexpr std::string_view kMissingLastJoin = "和";

// Failures (write_error).
inline constexpr std::string_view kNoTemplate = "释放模板文件错误了，请确认保存位置是否正确。";
inline constexpr std::string_view kTemplateCreateFailed = "创建模板文件失败！";
inline constexpr std::string_view kNoBalanceTable = "获取科目余额表的数据失败，请确认是否正确设置完成对应关系。";
// {0} the table, {1} the sheets it needs, {2} the limit.
inline constexpr std::string_view kTooManySheets =
    "{0}的数据行数过多，需要{1}个工作表，超过了一个导入工作簿能容纳的{2}个，无法生成。";
// {0} the file name, {1} the cause.
inline constexpr std::string_view kSaveFailed = "文件“{0}”保存失败：{1}";
inline constexpr std::string_view kSaveDirectoryMissing = "保存位置“{}”不存在，请重新选择保存位置。";
inline constexpr std::string_view kSaveCauseNotWritable = "请确认保存位置可以写入，且文件没有被其他程序打开。";
inline constexpr std::string_view kSaveCauseUnknown = "保存时发生了意外错误，详情见日志。";
inline constexpr std::string_view kRunFailedUnexpectedly = "生成前端数据失败：程序内部错误，详情见日志";
// {0} the sheet, {1} the column count, {2} the columns the sheet takes.
inline constexpr std::string_view kTooManyColumns = "“{0}”的数据有{1}列，超过了该表能写入的{2}列，无法写入。";

// Written into a cell whose value cannot be used.
inline constexpr std::string_view kDataErrorCell = "数据错误";

}  // namespace tabrivo::generation::texts
