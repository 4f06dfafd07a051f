// User-facing texts of the batch conversion, in one place (the mapping
// rules' own are in mapping/mapping_texts.h). Placeholders in braces are
// filled with fmt.
#pragma once

#include <string_view>

namespace tabrivo::batch::texts {

// Job file. {0} is the job file, {1} the member path (files[2].sheetType).
inline constexpr std::string_view kJobUnreadable = "无法读取任务文件“{0}”：{1}";
inline constexpr std::string_view kJobNotJson = "任务文件“{0}”不是有效的 JSON：{1}";
inline constexpr std::string_view kJobMemberMissing = "任务文件“{0}”缺少“{1}”";
inline constexpr std::string_view kJobMemberWrong = "任务文件“{0}”中的“{1}”{2}";
inline constexpr std::string_view kMustBeText = "必须是文本";
inline constexpr std::string_view kMustBeList = "必须是列表";
inline constexpr std::string_view kMustBeNonEmptyList = "必须是至少有一项的列表";
inline constexpr std::string_view kMustBeObject = "必须是对象";
inline constexpr std::string_view kMustBeBoolean = "必须是 true 或 false";
inline constexpr std::string_view kMustBeRowCount = "必须是 0 到 4194304 之间的整数";
inline constexpr std::string_view kMustBeStyle =
    "必须是“余额分借贷两列”、“余额以借贷列反应方向”或“余额以正负反应借贷方向”";
inline constexpr std::string_view kMustBeSheetType =
    "必须是“科目余额表”、“序时账”、“辅助科目余额表”或“辅助明细账”";
inline constexpr std::string_view kMustBeMapping = "必须是“saved”、“auto”或一个对应关系对象";
inline constexpr std::string_view kMustBeNineDirections = "必须是 9 个“借”或“贷”";
inline constexpr std::string_view kMustBeXlsx = "必须是以 .xlsx 结尾的文件路径";
inline constexpr std::string_view kFileListedTwice = "与前面的文件重复";
inline constexpr std::string_view kUnknownMember = "不是任务文件可用的设置项（请检查拼写）";

// The run. {0} is the file name.
inline constexpr std::string_view kFileMissing = "找不到文件“{0}”";
inline constexpr std::string_view kFileNotListed = "文件夹中没有可读取的文件“{0}”（只读取文件夹中的 .xls 和 .xlsx 文件）";
// {0} the file name, {1} the sheet the job names.
inline constexpr std::string_view kFileSheet = "{0} 的工作表“{1}”";
// {0} the file, {1} the sheet the job names, {2} the sheets listed for the file.
inline constexpr std::string_view kSheetNotListed = "文件“{0}”中没有名为“{1}”且有数据的工作表（有数据的工作表：{2}）";
// Joins the sheet names listed in kSheetNotListed.
inline constexpr std::string_view kSheetNameJoin = "、";
inline constexpr std::string_view kSheetListedTwice = "文件“{0}”的工作表“{1}”在任务文件中出现了两次";
inline constexpr std::string_view kNoSavedMapping = "没有为文件“{0}”（{1}）保存的对应关系，请先在页面上“保存为默认设置”，或在任务文件中写明对应关系";
inline constexpr std::string_view kFileProblem = "{0}（{1}）：{2}";
inline constexpr std::string_view kOutputFolderMissing = "保存位置“{0}”不存在，请先创建该文件夹";
inline constexpr std::string_view kOutputFolderNotFolder = "保存位置“{0}”不是文件夹，请换一个保存位置";
inline constexpr std::string_view kOutputFolderSystem =
    "保存位置“{0}”是系统的设备或内核文件夹，不能在其中保存文件，请换一个保存位置";
inline constexpr std::string_view kOutputFolderNotWritable =
    "保存位置“{0}”不可写入，请换一个保存位置或检查该文件夹的权限";
// {0} the file in the output folder that is a folder, a device or a pipe.
inline constexpr std::string_view kOutputNameTaken =
    "“{0}”不是普通文件（而是文件夹、设备或管道等），无法写入，请换一个输出文件名或保存位置";
// {0} the earlier run's record or report.
inline constexpr std::string_view kPreviousRecordKept =
    "无法删除之前运行留下的“{0}”，生成未开始：请检查该文件夹是否可写";
// {0} the name as shown (decoded as GB18030 where it decodes).
inline constexpr std::string_view kOutputNameNotUtf8 =
    "输出“{0}”的名称不是有效的 UTF-8 文本，无法使用，请换一个输出文件名或保存位置";
// {0} the output path, {1} the kept file's role, {2} its path.
inline constexpr std::string_view kOutputWouldReplace =
    "输出“{0}”会覆盖{1}“{2}”，转换未开始。请换一个输出文件名或保存位置";
inline constexpr std::string_view kRoleInput = "输入文件";
inline constexpr std::string_view kRoleJob = "任务文件";
inline constexpr std::string_view kRoleTemplate = "对应关系模板文件";
inline constexpr std::string_view kOutputNotXlsx = "输出“{0}”必须是以 .xlsx 结尾的文件路径";
// {0} the files, one a line.
inline constexpr std::string_view kOutputsExist =
    "以下输出文件已存在，转换未开始：\n{0}\n如需替换，请加 --overwrite 重新运行，或换一个输出文件名";
inline constexpr std::string_view kRepeatedCodesKept = "科目编号存在重复项，已自动处理：仅保留第一个重复项";
// "auto" on a sheet whose recognition is unsure or incomplete: nothing is
// converted on a guess the user has not seen. {0} the file (and sheet),
// {1} the sheet type, {2} the points to settle, one a line.
inline constexpr std::string_view kAutoNotSure =
    "{0}（{1}）的自动识别有以下几处需要确认，未生成：\n{2}\n"
    "运行记录（run record）中保存了识别出的映射（mapping），可复制到任务文件中改好后再运行";
// {1} the question the journal page asks (kAskFillDown).
inline constexpr std::string_view kBlankVoucherFields =
    "{1}未生成。请在映射中加上向下填充（fillDown）这些列的步骤，或改用 \"mapping\": \"auto\"；"
    "如确实不需要填充，在任务文件该文件项中写 \"keepBlankVoucherFields\": true";
// {0} the file (and sheet), {1} the sheet type.
inline constexpr std::string_view kHeaderOnlySkipped = "{0}（{1}）只有表头，没有数据行，已跳过";
inline constexpr std::string_view kCommandRejected = "处理失败：{0}";
inline constexpr std::string_view kNoGridRead = "没有读到数据";
inline constexpr std::string_view kGridNotATable = "读到的数据不是表格";
inline constexpr std::string_view kNoCleaningOutcome = "没有收到处理结果";
inline constexpr std::string_view kGenerationDidNotEnd = "生成前端数据没有结束";
// Job file details.
inline constexpr std::string_view kJobFileMissing = "文件不存在或没有读取权限";
inline constexpr std::string_view kJobSyntaxNear = "第 {} 个字节附近有错误";
inline constexpr std::string_view kJobNotAnObject = "最外层必须是一个对象";

// Progress lines. {0} file name, {1} sheet type.
inline constexpr std::string_view kReading = "正在读取 {0}（{1}）……";
inline constexpr std::string_view kCleaning = "正在清洗 {0}（{1}）……";
inline constexpr std::string_view kCleaned = "{0}（{1}）处理完成";
inline constexpr std::string_view kOutputsWritten = "导入工作簿：";
inline constexpr std::string_view kManifestWritten = "运行记录：{0}";
inline constexpr std::string_view kManifestNotWritten = "运行记录“{0}”无法写入";
// The checks on the terminal: the title, one line per check, a few examples.
inline constexpr std::string_view kChecksCounts = "检查：通过 {0} 项，警告 {1} 项，未通过 {2} 项，未核对 {3} 项";
inline constexpr std::string_view kNotCheckedNamed = "未核对（没有可比较的数据）：{0}";
inline constexpr std::string_view kCheckLine = "  [{0}] {1}：{2}";
inline constexpr std::string_view kExampleLine = "      {0} {1} 第{2}行 {3} {4}";
inline constexpr std::string_view kExampleLineNoRow = "      {0} {1} {3} {4}";
inline constexpr std::string_view kMoreExamples = "      ……共{0}处，全部见检查报告";
inline constexpr std::string_view kReportWritten = "检查报告：{0}";
inline constexpr std::string_view kStatusPass = "通过";
inline constexpr std::string_view kStatusWarning = "警告";
inline constexpr std::string_view kStatusFail = "未通过";
inline constexpr std::string_view kStatusNotChecked = "未核对";

}  // namespace tabrivo::batch::texts
