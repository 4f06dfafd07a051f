// What the pages may ask of the shell besides commands: native dialogs,
// closing the window and opening a web address. The GTK window implements
// it; a Windows shell would implement the same. The browser mode has no
// native dialogs (the pages ask for a typed path instead).
//
// Every member is called on the window's event-loop thread, and each
// completion callback is called exactly once, on that thread.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace tabrivo::app {

struct FolderRequest {
  std::string start_folder;  // empty: the dialog's own default
  bool multiple = false;
};

struct FileFilter {
  std::string name;
  std::vector<std::string> extensions;  // without the dot: "xlsx"
};

struct SaveRequest {
  std::vector<FileFilter> filters;
  std::string default_path;  // empty: none
};

class ShellFacilities {
 public:
  virtual ~ShellFacilities() = default;

  // Nothing when the user cancels.
  virtual void choose_folders(FolderRequest request,
                              std::function<void(std::optional<std::vector<std::string>>)> done) = 0;
  virtual void choose_save_path(SaveRequest request,
                                std::function<void(std::optional<std::string>)> done) = 0;
  // Ends the program.
  virtual void close_window() = 0;
};

}  // namespace tabrivo::app
