// Start-up: create the task runtime, register the command table, then hand
// control to the transport the command line asks for.
//
//   tabrivo [--automation]              the desktop window (--automation: a
//                                       WebDriver client may drive it)
//   tabrivo serve [--port N] [--no-browser]
//                                       the same pages over HTTP on 127.0.0.1
//   tabrivo script [FILE]               JSON Lines from FILE or standard input
//   tabrivo convert JOB.json [--output PATH] [--overwrite]
//                                       a batch conversion described by a job file
//   tabrivo --version | --help
#include <fmt/format.h>

#include <charconv>
#include <cstring>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <unistd.h>

#include "app/command_table.h"
#include "app/convert/convert_runner.h"
#include "app/commands/commands.h"
#include "app/pages/page_files.h"
#include "app/platform/process_start.h"
#include "app/platform/termination.h"
#include "app/platform/web_address.h"
#include "app/script_runner.h"
#include "app/serve/serve_transport.h"
#include "app/task_runtime.h"
#include "app/version.h"
#ifndef _WIN32
#include "app/window/window.h"
#endif
#include "common/path_text.h"
#include "store/conversion_store.h"
#include "user_files/user_folders.h"

namespace {

// --help prints it; a wrong use prints it to standard error with status 2.
// --automation (for WebDriver tests) is left out: users never need it.
constexpr std::string_view kUsage =
    "用法 usage:\n"
    "  tabrivo                    打开程序窗口\n"
    "                             open the window\n"
    "  tabrivo serve [--port N] [--no-browser]\n"
    "                             在浏览器中使用（只监听本机 127.0.0.1）\n"
    "                             use the pages in a web browser (listens on 127.0.0.1 only)\n"
    "      --port N               使用端口 N / listen on port N\n"
    "      --no-browser           只显示地址，不打开浏览器 / print the address, open no browser\n"
    "  tabrivo convert JOB.json [--output PATH] [--overwrite]\n"
    "                             按作业文件批量转换\n"
    "                             convert the workbooks a job file names\n"
    "      --output PATH          前端数据另存到 PATH / write the import workbook to PATH\n"
    "      --overwrite            替换已存在的编号文件 / replace numbered outputs already there\n"
    "                             退出状态：0 成功，1 已生成但有标红错误，2 失败\n"
    "                             exit status: 0 done, 1 written with marked errors, 2 failed\n"
    "  tabrivo script [FILE]      运行 FILE（或标准输入）中的 JSON Lines 命令\n"
    "                             run JSON Lines commands from FILE (or standard input)\n"
    "  tabrivo --version          显示版本 / print the version\n"
    "  tabrivo --help             显示本说明 / print this help\n";

int run_script_command(int argc, char** argv, tabrivo::app::CommandTable& table) {
  if (argc > 3) {
    std::cerr << kUsage;
    return 2;
  }
  const std::string_view file = argc == 3 ? argv[2] : "-";
  if (file == "-") return tabrivo::app::run_script(std::cin, std::cout, std::cerr, table);
  std::ifstream input{tabrivo::common::path_from_utf8(file)};
  if (!input) {
    std::cerr << fmt::format("tabrivo script: cannot open {}: {}\n", file, std::strerror(errno));
    return 2;
  }
  return tabrivo::app::run_script(input, std::cout, std::cerr, table);
}

int run_convert_command(int argc, char** argv, tabrivo::app::CommandTable& table) {
  tabrivo::app::convert::ConvertOptions options;
  options.progress_in_place = isatty(STDOUT_FILENO) == 1;
  bool have_job = false;
  for (int index = 2; index < argc; ++index) {
    const std::string_view argument = argv[index];
    if (argument == "--output" && index + 1 < argc) {
      options.output = tabrivo::common::path_from_utf8(argv[++index]);
    } else if (argument == "--overwrite") {
      options.overwrite = true;
    } else if (!have_job && !argument.starts_with("--")) {
      options.job_file = tabrivo::common::path_from_utf8(argument);
      have_job = true;
    } else {
      std::cerr << kUsage;
      return 2;
    }
  }
  if (!have_job) {
    std::cerr << kUsage;
    return 2;
  }
  return tabrivo::app::convert::run_convert(options, table, std::cout, std::cerr);
}

// as_app_window: the pages are the program's window (Windows, which has no
// window module): opened as an app window of Edge where there is one.
int run_serve_command(int argc, char** argv, tabrivo::app::CommandTable& table,
                      bool as_app_window = false) {
  tabrivo::app::serve::ServeOptions options;
  options.manual = tabrivo::app::PageFiles(tabrivo::app::manual_page_files());
  // Closing ends the program at once, as closing the window does.
  options.on_close = [] {
    tabrivo::user_files::remove_working_folder();
    std::cout.flush();
    std::_Exit(0);
  };
  bool open_browser = true;
  for (int index = 2; index < argc; ++index) {
    const std::string_view option = argv[index];
    if (option == "--no-browser") {
      open_browser = false;
    } else if (option == "--port" && index + 1 < argc) {
      const std::string_view value = argv[++index];
      const auto [end, error] =
          std::from_chars(value.data(), value.data() + value.size(), options.port);
      if (error != std::errc() || end != value.data() + value.size() || options.port < 1 ||
          options.port > 65535) {
        std::cerr << fmt::format("tabrivo serve: not a port number: {}\n", value);
        return 2;
      }
    } else {
      std::cerr << kUsage;
      return 2;
    }
  }

  tabrivo::app::serve::ServeTransport server(
      table, tabrivo::app::PageFiles(tabrivo::app::product_page_files()), options);
  try {
    server.bind();
  } catch (const std::exception& error) {
    std::cerr << "tabrivo serve: " << error.what() << '\n';
    return 1;
  }
  // Standard output is the user's own; the browser gets a private page that
  // leads to the address, so the token never shows in the process list.
  std::cout << "Tabrivo: " << server.start_address() << std::endl;
  if (open_browser) {
    try {
      const std::filesystem::path start_page = server.write_start_page();
      if (as_app_window) {
        tabrivo::app::open_page_file_as_app_window(start_page);
      } else {
        tabrivo::app::open_page_file_in_browser(start_page);
      }
    } catch (const std::exception& error) {
      std::cerr << "tabrivo serve: " << error.what() << '\n';
    }
  }
  server.run();
  return 0;
}

int run_window_command(tabrivo::app::CommandTable& table, bool automation) {
#ifdef _WIN32
  if (automation) {
    std::cerr << kUsage;
    return 2;
  }
  char program[] = "tabrivo";
  char* no_options[] = {program, nullptr};
  return run_serve_command(1, no_options, table, /*as_app_window=*/true);
#else
  tabrivo::app::WindowOptions options;
  options.automation = automation;
  try {
    tabrivo::app::run_window(table, tabrivo::app::PageFiles(tabrivo::app::product_page_files()),
                             options);
  } catch (const std::exception& error) {
    std::cerr << "tabrivo: fatal: cannot create the window: " << error.what() << '\n';
    return 1;
  }
  return 0;
#endif
}

}  // namespace

int main(int argc, char** argv) {
  tabrivo::app::prepare_standard_streams();
  // The arguments as UTF-8 (Windows passes them in its ANSI code page).
  std::vector<std::string> arguments = tabrivo::app::utf8_arguments(argc, argv);
  std::vector<char*> argument_pointers;
  for (std::string& argument : arguments) argument_pointers.push_back(argument.data());
  argument_pointers.push_back(nullptr);
  argc = static_cast<int>(arguments.size());
  argv = argument_pointers.data();

  const std::string_view mode = argc > 1 ? argv[1] : "";
  if (mode == "--version") {
    std::cout << tabrivo::app::kProductName << ' ' << tabrivo::app::kVersion << '\n';
    return 0;
  }
  if (mode == "--help" || mode == "-h") {
    std::cout << kUsage;
    return 0;
  }
  const bool window = mode == "" || (mode == "--automation" && argc == 2);
  if (!window && mode != "script" && mode != "serve" && mode != "convert") {
    std::cerr << kUsage;
    return 2;
  }

  tabrivo::app::end_cleanly_on_termination_signals();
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

  int status = 0;
  if (mode == "script") {
    status = run_script_command(argc, argv, table);
  } else if (mode == "convert") {
    status = run_convert_command(argc, argv, table);
  } else if (mode == "serve") {
    status = run_serve_command(argc, argv, table);
  } else {
    status = run_window_command(table, mode == "--automation");
  }
  tabrivo::user_files::remove_working_folder();
  std::cout.flush();
  // Workers still running are abandoned with the process: closing the
  // window ends the program at once.
  std::_Exit(status);
}
