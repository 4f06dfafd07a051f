// The window test's program: the real window and command table plus the
// probe commands, showing a probe page that drives the bridge and reports
// through probe_report, which prints "PROBE <json>" on standard output.
#include <iostream>
#include <mutex>

#include "app/commands/commands.h"
#include "app/pages/page_files.h"
#include "app/task_runtime.h"
#include "app/window/window.h"
#include "probe_commands.h"
#include "store/conversion_store.h"

std::span<const tabrivo::app::EmbeddedFile> window_probe_page_files();

int main() {
  tabrivo::app::TaskRuntime tasks(tabrivo::app::TaskRuntime::default_thread_count());
  tabrivo::store::ConversionStore store;
  tabrivo::app::CommandTable table(tasks, store);
  tabrivo::app::register_all_commands(table);
  tabrivo::app::testing::register_probe_commands(table);
  table.add("probe_report", tabrivo::app::Runs::EventLoop,
            [](const tabrivo::app::Arguments& arguments, const tabrivo::app::CommandContext&) {
              return tabrivo::app::BoundCommand{[report = arguments.json("report")] {
                std::cout << "PROBE " << report.dump() << std::endl;
                return tabrivo::Json();
              }};
            });
  try {
    tabrivo::app::run_window(table, tabrivo::app::PageFiles(window_probe_page_files()), {},
                             TABRIVO_WINDOW_MODULE_FILE);
  } catch (const std::exception& error) {
    std::cerr << "window_probe: " << error.what() << '\n';
    std::_Exit(1);
  }
  std::_Exit(0);
}
