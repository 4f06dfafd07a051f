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
// "{stem}-{n}.xlsx" or the run record "{stem}-manifest.json"? Compared after
// resolving links, so another name of the same file counts too.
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

}  // namespace tabrivo::batch
