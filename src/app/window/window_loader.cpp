// Opening the window: finds the window module, loads it (and with it GTK
// and WebKitGTK) and runs it with the program's side of the bridge.
#include <dlfcn.h>

#include <fmt/format.h>

#include <memory>
#include <stdexcept>
#include <system_error>

#include "app/window/window.h"
#include "app/window/window_bridge.h"
#include "common/log.h"

namespace tabrivo::app {
namespace {

// Loads the module and checks that it was built for this program. The
// module stays loaded until the process ends: the window's threads and
// callbacks live as long.
const WindowModule& load_window_module(const std::filesystem::path& file) {
  void* handle = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    const char* cause = dlerror();
    throw std::runtime_error(
        fmt::format("无法加载窗口模块 / cannot load the window module {}: {}", file.string(),
                    cause != nullptr ? cause : "unknown cause"));
  }
  using Entry = const WindowModule* (*)();
  auto entry = reinterpret_cast<Entry>(dlsym(handle, kWindowModuleEntry));
  const WindowModule* module = entry != nullptr ? entry() : nullptr;
  if (module == nullptr || module->version != kWindowModuleVersion || module->run == nullptr) {
    // Read before the module is unloaded: its answer lives in it.
    const int version = module != nullptr ? module->version : 0;
    dlclose(handle);
    throw std::runtime_error(fmt::format(
        "窗口模块与本程序版本不符，请重新安装 / the window module {} belongs to another "
        "version of the program (interface {}, expected {})",
        file.string(), version, kWindowModuleVersion));
  }
  return *module;
}

std::filesystem::path program_folder() {
  std::error_code error;
  const auto program = std::filesystem::canonical("/proc/self/exe", error);
  return error ? std::filesystem::path() : program.parent_path();
}

}  // namespace

std::vector<std::filesystem::path> window_module_candidates() {
  const std::filesystem::path folder = program_folder();
  if (folder.empty()) return {};
  // Beside the program in the build tree; in the private library folder
  // (relative to the program's folder, so any install prefix works) once
  // installed. Both are as writable as the program itself, no more.
  return {folder / kWindowModuleFile,
          (folder / TABRIVO_WINDOW_MODULE_DIR / kWindowModuleFile).lexically_normal()};
}

void run_window(CommandTable& table, PageFiles pages, const WindowOptions& options,
                const std::filesystem::path& module_file) {
  std::filesystem::path file = module_file;
  if (file.empty()) {
    const auto candidates = window_module_candidates();
    for (const auto& candidate : candidates) {
      if (std::filesystem::exists(candidate)) {
        file = candidate;
        break;
      }
    }
    if (file.empty()) {
      std::string looked;
      for (const auto& candidate : candidates) {
        looked += (looked.empty() ? "" : ", ") + candidate.string();
      }
      throw std::runtime_error(fmt::format(
          "找不到窗口模块，可改用 tabrivo serve 在浏览器中使用 / the window module is not "
          "installed (looked for {}); tabrivo serve shows the pages in a web browser",
          looked));
    }
  }
  const WindowModule& module = load_window_module(file);
  common::log_info(fmt::format("window module: {}", file.string()));
  // Lives until the process ends, as the window does.
  static std::unique_ptr<WindowBridge> bridge;
  bridge = std::make_unique<WindowBridge>(table, pages);
  const std::string failure = module.run(*bridge, options);
  if (!failure.empty()) throw std::runtime_error(failure);
}

}  // namespace tabrivo::app
