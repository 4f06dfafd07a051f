// Every command and event name, written exactly as the pages use them. The
// web bridge's command and event maps list the same names.
#pragma once

#include <string_view>

namespace tabrivo::app::names {

// Commands
inline constexpr std::string_view kGetFileInfo = "get_file_info";
// The table finds a command by exact, case-sensitive match, so a name changed on one side only is
// rejected as not found. An accepted reply to this command comes before its worker starts; the
// outcome follows as an event.
inline constexpr std::string_view kReadExcelFile = "read_excel_file";
// This and the next three commands also finish on a worker thread. Their reply says only that the
// call was accepted, so a page has to wait for an event to learn how the cleaning ended.
inline constexpr std::string_view kCleaningBalance = "cleaning_balance";
inline constexpr std::string_view kCleaningChronological = "cleaning_chronological";
inline constexpr std::string_view kCleaningAuxiliary = "cleaning_auxiliary";
inline constexpr std::string_view kCleaningSubsidiary = "cleaning_subsidiary";
// Each command needs a text of its own: registering the same name twice replaces the first handler
// without an error.
inline constexpr std::string_view kGetConfig = "get_config";
inline constexpr std::string_view kSaveConfig = "save_config";
inline constexpr std::string_view kGetRememberedMapping = "get_remembered_mapping";
inline constexpr std::string_view kSaveExcelFile = "save_excel_file";
inline constexpr std::string_view kListOutputFiles = "list_output_files";
inline constexpr std::string_view kOpenOutput = "open_output";
inline constexpr std::string_view kClearData = "clear_data";
inline constexpr std::string_view kClearReadedExcelFile = "clear_readed_excel_file";
inline constexpr std::string_view kGetConversion = "get_conversion";
inline constexpr std::string_view kOpenFile = "open_file";
inline constexpr std::string_view kRequestVersion = "request_version";
inline constexpr std::string_view kGetWebAddresses = "get_web_addresses";
inline constexpr std::string_view kOpenSheet = "open_sheet";
inline constexpr std::string_view kGetSheetRows = "get_sheet_rows";
inline constexpr std::string_view kReleaseSheet = "release_sheet";
inline constexpr std::string_view kCheckMapping = "check_mapping";
inline constexpr std::string_view kConfirmMapping = "confirm_mapping";
inline constexpr std::string_view kPreviewSteps = "preview_steps";
inline constexpr std::string_view kRecognizeSheet = "recognize_sheet";
inline constexpr std::string_view kTrustSheet = "trust_sheet";
inline constexpr std::string_view kSuggestBalanceStyle = "suggest_balance_style";
inline constexpr std::string_view kPreviewDirections = "preview_directions";
inline constexpr std::string_view kGetPreferences = "get_preferences";
inline constexpr std::string_view kSavePreferences = "save_preferences";

// Events
inline constexpr std::string_view kBalanceData = "balance_data";
// Unlike a command, an event name is not looked up on its way out. EventRelay quotes whatever name
// it is given, so a mismatch with the page causes no rejection. Through that relay an event with
// more than 64 KiB of payload carries a blob id instead, under the same name.
inline constexpr std::string_view kVoucherData = "voucher_data";
inline constexpr std::string_view kAuxiliaryData = "auxiliary_data";
inline constexpr std::string_view kSubsidiaryData = "subsidiary_data";
inline constexpr std::string_view kReadExcelError = "read_excel_error";
// Before the data event, to a caller that asked with "withFirstRow":
// {"firstRow": the sheet row of the grid's first row}.
inline constexpr std::string_view kSheetFirstRow = "sheet_first_row";
inline constexpr std::string_view kSheetOpened = "sheet_opened";
inline constexpr std::string_view kSheetTrusted = "sheet_trusted";
inline constexpr std::string_view kSheetProgress = "sheet_progress";
// The work of a cleaning sends its success event itself. A failure it throws is reported
// separately, through the error event named in its WorkerJob.
inline constexpr std::string_view kCleanedBalance = "cleaned_balance";
inline constexpr std::string_view kBalanceError = "balance_error";
inline constexpr std::string_view kCleanedChronological = "cleaned_chronological";
inline constexpr std::string_view kChronologicalError = "chronological_error";
inline constexpr std::string_view kCleanedAuxiliary = "cleaned_auxiliary";
inline constexpr std::string_view kAuxiliaryError = "auxiliary_error";
inline constexpr std::string_view kCleanedSubsidiary = "cleaned_subsidiary";
inline constexpr std::string_view kSubsidiaryError = "subsidiary_error";
inline constexpr std::string_view kWriteProgress = "write_progress";
inline constexpr std::string_view kWriteError = "write_error";
inline constexpr std::string_view kWarringFinish = "warring_finish";
inline constexpr std::string_view kChangeFinish = "change_finish";
// The checks and row accounting of a run that wrote its files (a JSON object).
inline constexpr std::string_view kGenerationChecks = "generation_checks";

}  // namespace tabrivo::app::names
