// The save path a generation run writes beside. The pages' save box and a
// typed path may name a folder instead of a file: the run then writes the
// default name inside that folder, not "{folder}-1.xlsx" beside it.
#pragma once

#include <string>
#include <string_view>

namespace tabrivo::generation {

// The name a run writes beside when only a folder was given.
inline constexpr std::string_view kDefaultOutputName = "前端数据.xlsx";

// `requested` when it names no existing folder (a file to be, or one that
// exists); for an existing folder, or a path ending in a separator, the
// default name inside it. UTF-8 in and out.
std::string save_path_of(std::string_view requested);

}  // namespace tabrivo::generation
