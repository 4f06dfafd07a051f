// The browser tests' server: `tabrivo serve` with the probe commands added
// beside the real command table. Prints "Tabrivo: <start address>" and
// serves until the page closes it.
#include <iostream>

#include "app/commands/commands.h"
#include "app/pages/page_files.h"
#include "app/serve/serve_transport.h"
#include "app/task_runtime.h"
#include "probe_commands.h"
#include "store/conversion_store.h"

int main() {
  tabrivo::app::TaskRuntime tasks(tabrivo::app::TaskRuntime::default_thread_count());
  tabrivo::store::ConversionStore store;
  tabrivo::app::CommandTable table(tasks, store);
  tabrivo::app::register_all_commands(table);
  tabrivo::app::testing::register_probe_commands(table);

  tabrivo::app::serve::ServeTransport server(
      table, tabrivo::app::PageFiles(tabrivo::app::product_page_files()), {});
  server.bind();
  std::cout << "Tabrivo: " << server.start_address() << std::endl;
  server.run();
  std::cout.flush();
  std::_Exit(0);
}
