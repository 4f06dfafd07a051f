// Starting the help viewer and waiting for it, without a shell: the program
// and the file path go to the new process as an argument vector, so no path
// can change which command runs.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>

namespace tabrivo::help::detail {

// On Windows: CreateProcessW without inherited handles, a bare name looked
// up in the Windows folders and PATH but never the current folder, and a
// viewer is asked to end by closing its windows, forced with
// TerminateProcess; `pid_t` is then the process id.
//
// Starts `program` (looked up in PATH unless it contains a slash) with
// `file` as its only argument, in a process group of its own. Its standard
// input is empty and its standard output goes to our standard error, so it
// can never write into a transport that uses our standard output.
// Throws DisplayError "Failed to execute <program>" when it cannot start.
pid_t start_viewer(const std::string& program, const std::filesystem::path& file);

// Blocks until the viewer has exited, but leaves it unreaped, so its
// process id and group cannot be reused before reap_viewer(). Returns its
// exit status, or 0 when a signal ended it.
int wait_for_exit(pid_t viewer);

void reap_viewer(pid_t viewer);

// Asks the viewer's process group to end (SIGTERM), or forces it (SIGKILL).
// Only for a viewer that has not been reaped yet.
void signal_viewer(pid_t viewer, bool force);

}  // namespace tabrivo::help::detail
