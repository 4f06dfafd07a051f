// Start-up: create the task runtime, register the command table, then hand
// control to the transport the command line asks for.
//
//   tabrivo script [FILE]   JSON Lines from FILE or standard input
//   tabrivo --version
#include <fmt/format.h>

#include <cstring>
#include <fstream>
#include <iostream>
#include <memory>
#include <string_view>

#include "app/command_table.h"
#include "app/commands/commands.h"
#include "app/script_runner.h"
#include "app/task_runtime.h"
#include "app/version.h"
#include "store/conversion_store.h"

namespace {

constexpr std::string_view kUsage =
    "usage: tabrivo script [FILE]   run JSON Lines commands from FILE (or standard input)\n"
    "       tabrivo --version\n";

int run_script_command(int argc, char** argv, tabrivo::app::CommandTable& table) {
  if (argc > 3) {
    std::cerr << kUsage;
    return 2;
  }
  const std::string_view file = argc == 3 ? argv[2] : "-";
  if (file == "-") return tabrivo::app::run_script(std::cin, std::cout, std::cerr, table);
  std::ifstream input{std::string(file)};
  if (!input) {
    std::cerr << fmt::format("tabrivo script: cannot open {}: {}\n", file, std::strerror(errno));
    return 2;
  }
  return tabrivo::app::run_script(input, std::cout, std::cerr, table);
}

}  // namespace

int main(int argc, char** argv) {
  const std::string_view mode = argc > 1 ? argv[1] : "";
  if (mode == "--version") {
    std::cout << tabrivo::app::kProductName << ' ' << tabrivo::app::kVersion << '\n';
    return 0;
  }
  if (mode != "script") {
    std::cerr << kUsage;
    return 2;
  }

  std::unique_ptr<tabrivo::app::TaskRuntime> tasks;
  try {
    tasks = std::make_unique<tabrivo::app::TaskRuntime>(
        tabrivo::app::TaskRuntime::default_thread_count());
  } catch (const std::exception& error) {
    std::cerr << "tabrivo: fatal: cannot create the task runtime: " << error.what() << '\n';
    return 1;
  }
  tabrivo::store::ConversionStore store;
  tabrivo::app::CommandTable table(*tasks, store);
  tabrivo::app::register_all_commands(table);

  const int status = run_script_command(argc, argv, table);
  std::cout.flush();
  // Workers still running are abandoned with the process, as in the window.
  std::_Exit(status);
}
