// The boundary between the program and its window module
// (tabrivo-window.so), the only code that links GTK and WebKitGTK. The
// program loads the module with dlopen when the window opens, so the
// command-line modes never load those libraries (some 180 of them, a tenth
// of a second and 50 MB before any work starts).
//
// Both sides are built from one tree by one compiler, so C++ types cross
// the boundary; no back-end type does: the module sees only this header and
// shell_facilities.h, and the program only the interfaces below. The module
// exports one C function; its answer carries kWindowModuleVersion, so a
// module left behind by another build is refused instead of misused.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/platform/shell_facilities.h"

namespace tabrivo::app {

inline constexpr int kWindowModuleVersion = 1;
inline constexpr const char* kWindowModuleFile = "tabrivo-window.so";
inline constexpr const char* kWindowModuleEntry = "tabrivo_window_module";

struct WindowOptions {
  std::string title = "Tabrivo";
  int width = 800;
  int height = 650;
  int min_width = 600;
  int min_height = 490;
  // Lets a WebDriver client (WebKitWebDriver, which starts the program with
  // the address of its inspector server in the environment) drive the view:
  // the tests convert files from the pages in this very window.
  bool automation = false;
};

// A script message from the page: the members the bridge sends. A member
// that is there but not a string reads as "".
struct PageMessage {
  bool ready = false;
  std::optional<std::string> part, text, call, upload, args, shell;
};

// The answer to a page request under tabrivo://app/.
struct PageResponse {
  int status = 200;
  std::string content;
  std::string content_type;
};

enum class LogLevel { Info, Warning };

// The native window, as the program sees it.
class NativeWindow : public ShellFacilities {
 public:
  // Both may be called from any thread: `work` (and the script) run on the
  // window's thread after everything posted before.
  virtual void post(std::function<void()> work) = 0;
  virtual void run_script(std::string script) = 0;
};

// The program, as the window sees it. Called on the window's thread.
class WindowHost {
 public:
  virtual ~WindowHost() = default;

  // Once the window exists, before the first page loads. `window` lives
  // until the process ends.
  virtual void attach(NativeWindow& window) = 0;
  // A new document starts loading.
  virtual void page_loading() = 0;
  // `reply` may be called later and from any thread, exactly once.
  virtual void page_message(PageMessage message,
                            std::function<void(bool accepted, std::string text)> reply) = 0;
  virtual PageResponse page_request(std::string_view path) = 0;
  // Whether the view may go to `address`; the host opens web addresses in
  // the browser itself. `new_window`: the page asked for a new window.
  virtual bool may_navigate(std::string_view address, bool new_window) = 0;
  // The program's icon as PNG pictures, for when no icon theme has it.
  virtual std::vector<std::string> icon_pictures() = 0;
  virtual void log(LogLevel level, std::string_view message) = 0;
};

struct WindowModule {
  int version;
  // Opens the display and the window, loads the start page and runs the
  // window's loop on the calling thread until the window is closed.
  // Returns "" then, or why no window could be created.
  std::string (*run)(WindowHost& host, const WindowOptions& options);
};

}  // namespace tabrivo::app
