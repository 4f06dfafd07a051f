// The program's side of the window: what the native window (the module)
// hands over, turned into command calls, shell calls, page files and
// events, as the browser mode does over HTTP. No GTK here.
#pragma once

#include "app/bridge/argument_parts.h"
#include "app/bridge/blob_store.h"
#include "app/bridge/event_relay.h"
#include "app/command_table.h"
#include "app/pages/page_files.h"
#include "app/window/window_module.h"

namespace tabrivo::app {

class WindowBridge final : public WindowHost {
 public:
  WindowBridge(CommandTable& table, PageFiles pages);

  void attach(NativeWindow& window) override;
  void page_loading() override;
  void page_message(PageMessage message,
                    std::function<void(bool accepted, std::string text)> reply) override;
  PageResponse page_request(std::string_view path) override;
  bool may_navigate(std::string_view address, bool new_window) override;
  std::vector<std::string> icon_pictures() override;
  void log(LogLevel level, std::string_view message) override;

 private:
  void dispatch_large_call(std::string name, std::string body, CommandTable::ReplyCallback answer);

  CommandTable& table_;
  PageFiles pages_;
  NativeWindow* window_ = nullptr;
  BlobStore blobs_;
  ArgumentParts parts_;
  EventRelay relay_;
};

}  // namespace tabrivo::app
