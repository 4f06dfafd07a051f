/*
 * Turns a job file into a ConvertJob with absolute paths, or stops at the first mistake with a
 * DisplayError that names the member at fault. The root members are read first, because each
 * source entry needs the base folder and the balance style. An entry that carries its own mapping
 * has it filled with defaults by complete_mapping and then has its steps checked against the page
 * of its sheet type. A small reader around one JSON object does the member checks and builds names
 * such as files[0].mapping.year for the messages.
 */
#include "batch/job_file.h"

#include <fmt/format.h>

#include <algorithm>
#include <fstream>
#include <set>
#include <sstream>

#include "batch/batch_texts.h"
#include "mapping/derived_cells.h"
#include "mapping/account_directions.h"
#include "batch/output_guard.h"
#include "mapping/sheet_steps.h"
#include "common/display_error.h"
#include "common/domain_texts.h"
#include "common/log.h"
#include "common/path_text.h"

namespace tabrivo::batch {
namespace fs = std::filesystem;
namespace {

// The most rows a source can hold (a CSV journal); no count of rows to
// remove is larger.
constexpr std::uint64_t kMaxRowCount = 4'194'304;

using common::path_from_utf8;
using common::utf8_of;

// Reads members of one object of the job file and names them in messages.
class MemberReader {
 public:
  MemberReader(const Json& object, std::string job_name, std::string where)
      : object_(object), job_name_(std::move(job_name)), where_(std::move(where)) {}

  // With where_ "files[0]" and key "path" this gives "files[0].path"; the root object has an empty
  // where_ and gives the bare key.
  std::string name(std::string_view key) const {
    return where_.empty() ? std::string(key) : fmt::format("{}.{}", where_, key);
  }

  // Being [[noreturn]], it lets callers use a value right after its check without an else branch.
  [[noreturn]] void wrong(std::string_view key, std::string_view problem) const {
    throw common::DisplayError(
        fmt::format(fmt::runtime(texts::kJobMemberWrong), job_name_, name(key), problem));
  }

  // The pointer leads into the object itself and lives no longer than it. A member set to null is
  // still found, so null and missing stay different cases.
  const Json* find(std::string_view key) const {
    const auto found = object_.find(std::string(key));
    return found == object_.end() ? nullptr : &*found;
  }

  const Json& require(std::string_view key) const {
    const Json* value = find(key);
    if (!value) {
      throw common::DisplayError(
          fmt::format(fmt::runtime(texts::kJobMemberMissing), job_name_, name(key)));
    }
    return *value;
  }

  // An empty string passes here; callers that need a non-empty one test it themselves.
  std::string text(std::string_view key) const {
    const Json& value = require(key);
    if (!value.is_string()) wrong(key, texts::kMustBeText);
    return value.get<std::string>();
  }

  // Only a missing member gives the fallback; null is refused like any other value that is not
  // text.
  std::string optional_text(std::string_view key, std::string fallback) const {
    const Json* value = find(key);
    if (!value) return fallback;
    if (!value->is_string()) wrong(key, texts::kMustBeText);
    return value->get<std::string>();
  }

  // Refuses the first member not in `known`: a misspelt member would
  // otherwise leave its setting at the default without a word.
  void refuse_unknown(std::initializer_list<std::string_view> known) const {
    for (const auto& [key, value] : object_.items()) {
      if (std::find(known.begin(), known.end(), key) == known.end()) wrong(key, texts::kUnknownMember);
    }
  }

  // A count of rows, 0 to kMaxRowCount, or null; missing gives `fallback`.
  // Bounded here so that the mapping rules, which take it as a signed
  // 64-bit number, never meet one they cannot hold.
  Json optional_count(std::string_view key, Json fallback) const {
    const Json* value = find(key);
    if (!value) return fallback;
    if (value->is_null()) return *value;
    // The parser stores 3 as unsigned; a signed value is accepted only from 0 up. So -1 and 2.0
    // are both refused, and the unsigned conversion on the next line is never reached with a
    // negative number.
    const bool whole = value->is_number_unsigned() || (value->is_number_integer() && value->get<std::int64_t>() >= 0);
    if (!whole || value->get<std::uint64_t>() > kMaxRowCount) wrong(key, texts::kMustBeRowCount);
    return *value;
  }

 private:
  // A reference, not a copy: the JSON object must outlive the reader and every pointer find() gave
  // out.
  const Json& object_;
  std::string job_name_;
  std::string where_;
};

// The parameters a mapping page starts with.
const mapping::DerivationParameters kPageDefaults{};

Json read_json_file(const fs::path& job_path, const std::string& job_name) {
  std::ifstream input(job_path, std::ios::binary);
  if (!input) {
    throw common::DisplayError(
        fmt::format(fmt::runtime(texts::kJobUnreadable), job_name, texts::kJobFileMissing));
  }
  std::ostringstream text;
  // An empty file leaves the text empty, which the parser rejects, so it is reported as a syntax
  // error and not as a missing file.
  text << input.rdbuf();
  try {
    return Json::parse(text.str());
  } catch (const Json::parse_error& error) {
    // nlohmann's text names the byte position, which helps find the mistake.
    throw common::DisplayError(fmt::format(fmt::runtime(texts::kJobNotJson), job_name,
                                           fmt::format(fmt::runtime(texts::kJobSyntaxNear), error.byte)),
                               error.what());
  }
}

// Reads one entry of "files". The index counts from 0 and serves only to name the entry in
// messages.
JobSource read_source(const Json& entry, const std::string& job_name, std::size_t index,
                      const fs::path& base, std::string_view balance_style) {
  const std::string where = fmt::format("files[{}]", index);
  if (!entry.is_object()) {
    throw common::DisplayError(
        fmt::format(fmt::runtime(texts::kJobMemberWrong), job_name, where, texts::kMustBeObject));
  }
  const MemberReader member(entry, job_name, where);
  member.refuse_unknown({"path", "sheetType", "sheet", "mapping", "keepBlankVoucherFields"});
  JobSource source;
  const std::string path = member.text("path");
  if (path.empty()) member.wrong("path", texts::kMustBeText);
  // An absolute path in the entry replaces base altogether. Normalising works on the text alone:
  // /jobs/q1 with ../in/a.xlsx gives /jobs/in/a.xlsx, whether or not the file exists.
  source.path = (base / path_from_utf8(path)).lexically_normal();
  source.sheet_type = member.text("sheetType");
  if (member.find("sheet") != nullptr) {
    source.sheet = member.text("sheet");
    // An empty name is refused so that leaving the member out is the one way to ask for the
    // default sheet.
    if (source.sheet->empty()) member.wrong("sheet", texts::kMustBeText);
  }
  // The page must be known before the mapping is read, since the steps are checked against it
  // below.
  const auto page = mapping::page_for_sheet_type(source.sheet_type);
  if (!page) member.wrong("sheetType", texts::kMustBeSheetType);
  source.page = *page;
  if (const Json* keep = member.find("keepBlankVoucherFields")) {
    if (!keep->is_boolean()) member.wrong("keepBlankVoucherFields", texts::kMustBeBoolean);
    source.keep_blank_voucher_fields = keep->get<bool>();
  }

  // This variable does not hide the namespace of the same name: lookup before :: ignores
  // variables, so mapping::read_mapping_steps still resolves.
  const Json& mapping = member.require("mapping");
  // Leaves source.mapping empty and recognize false; that pair is what tells "saved" from "auto".
  if (mapping.is_string() && mapping.get<std::string>() == "saved") return source;
  if (mapping.is_string() && mapping.get<std::string>() == "auto") {
    source.recognize = true;
    return source;
  }
  // Any other string ends up here as well and is refused with the same message as a number or a
  // list.
  if (!mapping.is_object()) member.wrong("mapping", texts::kMustBeMapping);
  source.mapping = complete_mapping(mapping, job_name, member.name("mapping"));
  try {
    // Nothing it returns is kept. It runs here so that a wrong step stops the job while it is
    // being read, with the member's full name in the message.
    mapping::read_mapping_steps(*source.mapping, source.page, balance_style);
  } catch (const steps::StepError& error) {
    throw common::DisplayError(fmt::format(fmt::runtime(texts::kJobMemberWrong), job_name,
                                           fmt::format("{}.{}", member.name("mapping"), error.member()),
                                           error.problem()));
  }
  return source;
}

}  // namespace

// Builds a new object instead of changing the given one, so the result has every basic parameter
// in place, while "steps" appears only when it was given.
Json complete_mapping(const Json& mapping, std::string_view job_name, std::string_view where) {
  const MemberReader member(mapping, std::string(job_name), std::string(where));
  // Must come before the member lookups, which expect an object; building the reader above only
  // binds a reference.
  if (!mapping.is_object()) {
    throw common::DisplayError(fmt::format(fmt::runtime(texts::kJobMemberWrong), job_name, where,
                                           texts::kMustBeObject));
  }
  member.refuse_unknown({"columns_name", "year", "account_num", "account_name", "before_num", "after_num",
                         "column_name", "keywords", "borrow_direction", "checkbox", "direction_preset",
                         "direction_overrides", "steps"});

  const Json& columns = member.require("columns_name");
  if (!columns.is_array()) member.wrong("columns_name", texts::kMustBeList);
  Json columns_name = Json::array();
  for (std::size_t index = 0; index < columns.size(); ++index) {
    const std::string column_where = fmt::format("{}.columns_name[{}]", where, index);
    if (!columns[index].is_object()) {
      throw common::DisplayError(fmt::format(fmt::runtime(texts::kJobMemberWrong), job_name,
                                             column_where, texts::kMustBeObject));
    }
    const MemberReader column(columns[index], std::string(job_name), column_where);
    column.refuse_unknown({"title", "label"});
    // Both texts are required in each column, though either may be empty, and the order of the
    // list is kept.
    columns_name.push_back(Json{{"title", column.text("title")}, {"label", column.text("label")}});
  }

  Json directions = Json::array();
  // A given list replaces the page's directions as a whole; the two are never merged.
  if (const Json* given = member.find("borrow_direction")) {
    if (!given->is_array()) member.wrong("borrow_direction", texts::kMustBeList);
    for (const auto& direction : *given) {
      if (!direction.is_string()) member.wrong("borrow_direction", texts::kMustBeNineDirections);
      directions.push_back(direction);
    }
  } else {
    for (const auto& direction : kPageDefaults.directions.first_digit) directions.push_back(direction);
  }
  bool checkbox = false;
  if (const Json* given = member.find("checkbox")) {
    if (!given->is_boolean()) member.wrong("checkbox", texts::kMustBeBoolean);
    checkbox = given->get<bool>();
  }

  Json complete = Json::object();
  complete["columns_name"] = std::move(columns_name);
  // A missing year takes the page default, while an explicit null stays null. The dereference
  // relies on kPageDefaults having a year.
  complete["year"] = member.optional_count("year", *kPageDefaults.year);
  complete["account_num"] = member.optional_text("account_num", kPageDefaults.account_num);
  complete["account_name"] = member.optional_text("account_name", kPageDefaults.account_name);
  complete["before_num"] = member.optional_count("before_num", 0);
  complete["after_num"] = member.optional_count("after_num", 0);
  complete["column_name"] = member.optional_text("column_name", "");
  complete["keywords"] = member.optional_text("keywords", "");
  complete["borrow_direction"] = std::move(directions);
  complete["checkbox"] = checkbox;
  try {
    // Runs after the plain members are set, as it works on the new object. Its error names only
    // the member, and wrong() puts the place in front.
    mapping::copy_direction_members(mapping, complete);
  } catch (const mapping::DirectionRuleError& error) {
    member.wrong(error.member(), error.problem());
  }
  if (const Json* steps = member.find("steps")) {
    // Checked against the page's fields by read_mapping_steps, which knows the page.
    if (!steps->is_array()) member.wrong("steps", texts::kMustBeList);
    complete["steps"] = *steps;
  }
  return complete;
}

// The checks run from cheap root members to the list of files, and the source workbooks themselves
// are not opened here.
ConvertJob read_convert_job(const fs::path& job_path) {
  ConvertJob job;
  // A relative job path is taken from the working directory. Making it absolute here makes the
  // folder, output and source paths built from it absolute too.
  job.job_path = fs::absolute(job_path).lexically_normal();
  const std::string job_name = utf8_of(job_path);
  const Json root = read_json_file(job_path, job_name);
  if (!root.is_object()) {
    throw common::DisplayError(
        fmt::format(fmt::runtime(texts::kJobNotJson), job_name, texts::kJobNotAnObject));
  }
  const MemberReader member(root, job_name, "");
  member.refuse_unknown({"balanceStyle", "folder", "output", "files"});
  const fs::path job_folder = job.job_path.parent_path();

  job.balance_style = member.text("balanceStyle");
  bool known_style = false;
  for (const auto style : domain::kBalanceStyles) known_style = known_style || style == job.balance_style;
  if (!known_style) member.wrong("balanceStyle", texts::kMustBeStyle);

  fs::path base = job_folder;
  if (member.find("folder")) {
    const std::string folder = member.text("folder");
    // Moves only the source files; the output below is still taken from the job file's folder.
    base = (job_folder / path_from_utf8(folder)).lexically_normal();
  }

  const std::string output = member.text("output");
  job.output = (job_folder / path_from_utf8(output)).lexically_normal();
  // Only the presence of a problem counts here: its own text is dropped for one that names the
  // "output" member.
  if (output_path_problem(job.output)) member.wrong("output", texts::kMustBeXlsx);

  const Json& files = member.require("files");
  if (!files.is_array() || files.empty()) member.wrong("files", texts::kMustBeNonEmptyList);
  // Keyed by normalised path and sheet: "x/../a.xlsx" and "a.xlsx" with the same sheet are one
  // entry, while two sheets of one workbook are two. No sheet counts as a value of its own.
  std::set<std::pair<fs::path, std::optional<std::string>>> seen;
  for (std::size_t index = 0; index < files.size(); ++index) {
    JobSource source = read_source(files[index], job_name, index, base, job.balance_style);
    // The set takes copies, so this has to come before the source is moved into the job.
    if (!seen.insert({source.path, source.sheet}).second) {
      member.wrong(fmt::format("files[{}].path", index), texts::kFileListedTwice);
    }
    job.sources.push_back(std::move(source));
  }
  return job;
}

}  // namespace tabrivo::batch
