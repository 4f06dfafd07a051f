// What a batch run may write. Every output, the run record and their
// temporary files lie beside the output path; none of them may be a file the
// run reads or is driven by (a source workbook, the job file, the mapping
// template file), or the run would destroy its own evidence.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace tabrivo::batch {

// Would the run to `output` write `file`: one of the numbered outputs
// "{stem}-{n}.xlsx", the check report "{stem}-检查报告.html" or the run record
// "{stem}-manifest.json"? Compared after resolving links, so another name of
// the same file counts too.
bool run_may_write(const std::filesystem::path& output, const std::filesystem::path& file);

// The message naming the first of `kept` (with its role: "输入文件",
// "任务文件", …) that the run to `output` would write; nothing when none.
struct KeptFile {
  std::filesystem::path path;
  std::string role;
};
std::optional<std::string> output_collision(const std::filesystem::path& output,
                                            const std::vector<KeptFile>& kept);

// The output path's own rules, the same for the job file's "output" and for
// `--output`: a file path ending in .xlsx with a name before it. The message
// naming the path when it breaks them.
std::optional<std::string> output_path_problem(const std::filesystem::path& output);

// The folder the outputs go into: an existing folder the user may write,
// not one of the system's device or kernel folders (/dev, /proc, /sys), and
// none of the names the run writes there taken by something other than an
// ordinary file (a device, a pipe, a folder). The message naming the folder
// or file when it is not.
std::optional<std::string> output_folder_problem(const std::filesystem::path& output);

// Everything a run to `output` must pass before it reads anything, the same
// for `tabrivo convert` and for the pages' save: the path's own rules, the
// folder, and none of `kept` written. The first message, or nothing.
std::optional<std::string> output_refusal(const std::filesystem::path& output,
                                          const std::vector<KeptFile>& kept);

// Removes the run record and the check report an earlier run to `output`
// left, before this run writes its first output: were it killed between its
// outputs and its own record, the earlier record would vouch for files it
// does not describe. The record is always written last (run_record.h). The
// message naming the file when one cannot be removed.
std::optional<std::string> forget_previous_run(const std::filesystem::path& output);

}  // namespace tabrivo::batch
