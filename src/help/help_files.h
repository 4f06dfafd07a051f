// Writing the help file out for the viewer: a fresh "temp_file.chm" on every
// call, copied to "instructions.chm", which the viewer shows. Both stay in
// the temporary folder after the program ends.
//
// The temporary folder is usually shared by every user of the machine, so
// neither file is written through a symbolic link or into a file another
// user owns: someone else could otherwise make us overwrite any file we may
// write.
#pragma once

#include <filesystem>
#include <string_view>

namespace tabrivo::help {

// Writes `help_file` to temp_file.chm in `folder`, replacing what was there,
// and copies it to instructions.chm. Returns the path of instructions.chm.
// Throws DisplayError "Failed to create temporary file" when temp_file.chm
// cannot be opened for writing, "Failed to write CHM file to temporary file"
// when writing it fails. A failed copy is only logged: the viewer then shows
// whatever instructions.chm already holds.
std::filesystem::path write_help_files(const std::filesystem::path& folder,
                                       std::string_view help_file);

}  // namespace tabrivo::help
