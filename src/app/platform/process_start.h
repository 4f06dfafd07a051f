// What the program sets up before anything else, where the systems differ.
// Windows hands a program its command line in the ANSI code page, which
// cannot hold every Chinese name, and its console shows the OEM code page;
// the program itself speaks UTF-8 everywhere.
#pragma once

#include <string>
#include <vector>

namespace tabrivo::app {

// Standard input and output carry UTF-8 bytes as they are: on Windows the
// console is switched to UTF-8 and the streams to binary (no "\r\n"), so
// JSON Lines and progress read the same as on Linux. Nothing on Linux.
void prepare_standard_streams();

// The command line's arguments in UTF-8 (on Windows read again as UTF-16
// from the system; on Linux argv as it is).
std::vector<std::string> utf8_arguments(int argc, char** argv);

}  // namespace tabrivo::app
