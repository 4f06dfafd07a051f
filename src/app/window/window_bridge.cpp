/*
 * Turns what the native window hands over into work for the command table, the shell calls and the
 * page files, and sends events back as script. attach() supplies the window that events, shell
 * calls and large calls go through. page_loading() resets the state tied to one document, and a
 * ready message from the next one lets events flow again. A large argument arrives as parts
 * gathered in parts_ and is claimed by a later call naming the upload.
 */
#include "app/window/window_bridge.h"

#include <thread>

#include "app/bridge/page_call.h"
#include "app/bridge/shell_call_router.h"
#include "app/platform/web_address.h"
#include "app/window/window_icon.h"
#include "common/log.h"

namespace tabrivo::app {
namespace {

constexpr std::string_view kBlobPrefix = "/bridge/blob/";
constexpr std::string_view kPageAddressPrefix = "tabrivo://app/";

}  // namespace

// relay_ is built on blobs_, which the class therefore declares first.
WindowBridge::WindowBridge(CommandTable& table, PageFiles pages)
    : table_(table),
      pages_(pages),
      relay_(blobs_, [this](std::string message) {
        // Events are held until the page is ready, and the page can only
        // become ready once the window is attached.
        if (window_ != nullptr) {
          // The message is pasted in unquoted, so it must already be a valid JavaScript
          // expression, such as JSON text.
          window_->run_script("window.__tabrivoBridge.deliver(" + message + ");");
        }
      }) {}

void WindowBridge::attach(NativeWindow& window) { window_ = &window; }

void WindowBridge::page_loading() {
  // The new document listens again once its bridge says so.
  relay_.set_ready(false);
  // Payloads and half-sent uploads belong to the document being replaced.
  blobs_.clear();
  parts_.clear();
}

void WindowBridge::page_message(PageMessage message,
                                std::function<void(bool accepted, std::string text)> reply) {
  auto answer = [reply = std::move(reply)](CommandReply outcome) {
    reply(outcome.accepted, std::move(outcome.text));
  };
  // The order decides when several fields are set: ready, then part, then call, then shell.
  if (message.ready) {
    relay_.set_ready(true);
    return answer(CommandReply{true, "null"});
  }
  if (message.part) {
    parts_.append(*message.part, message.text.value_or(""));
    return answer(CommandReply{true, "null"});
  }
  const std::string arguments = message.args.value_or("");
  if (message.call && message.upload) {
    // The gathered upload takes the place of args, which this branch ignores.
    auto whole = parts_.take(*message.upload);
    if (!whole) return answer(CommandReply{false, "bridge call names no upload"});
    dispatch_large_call(std::move(*message.call), std::move(*whole), std::move(answer));
  } else if (message.call) {
    dispatch_page_call(table_, relay_, *message.call, arguments, std::move(answer));
  } else if (message.shell) {
    if (window_ == nullptr) return answer(CommandReply{false, "the window is not open"});
    route_shell_call(*window_, *message.shell, arguments, std::move(answer));
  } else {
    answer(CommandReply{false, "bridge message names no call"});
  }
}

// A large argument is parsed off the window's thread, then dispatched on it
// like any other call.
void WindowBridge::dispatch_large_call(std::string name, std::string body,
                                       CommandTable::ReplyCallback answer) {
  std::thread([this, name = std::move(name), body = std::move(body),
               answer = std::move(answer)]() mutable {
    std::string rejection;
    auto arguments = parse_page_arguments(name, body, rejection);
    if (!arguments) return answer(CommandReply{false, std::move(rejection)});
    // The thread only parses; table_ and relay_ are first used inside the posted function.
    window_->post([this, name, arguments = std::move(*arguments), answer] {
      table_.dispatch(name, arguments, relay_, answer);
    });
  }).detach();
}

PageResponse WindowBridge::page_request(std::string_view path) {
  if (path.starts_with(kBlobPrefix)) {
    // "/bridge/blob/7" asks for blob "7". Taking it uses it up, so a second request gets 404.
    auto blob = blobs_.take(std::string(path.substr(kBlobPrefix.size())));
    if (!blob) return {404, "gone", "text/plain; charset=utf-8"};
    return {200, std::move(*blob), "application/json"};
  }
  auto file = pages_.find(path);
  if (!file) return {404, "not found", "text/plain; charset=utf-8"};
  return {200, std::move(file->content), std::string(file->mime_type)};
}

// The view stays on our own pages; web addresses open in the browser.
bool WindowBridge::may_navigate(std::string_view address, bool new_window) {
  if (!new_window && address.starts_with(kPageAddressPrefix)) return true;
  if (is_web_address(address)) open_in_browser(address);
  return false;
}

std::vector<std::string> WindowBridge::icon_pictures() {
  const PageFiles pictures(window_icon_files());
  std::vector<std::string> pngs;
  for (const EmbeddedFile& file : pictures.files()) {
    // A picture that cannot be found is skipped, so the result may be shorter than the list.
    if (auto picture = pictures.find(file.path)) pngs.push_back(std::move(picture->content));
  }
  return pngs;
}

void WindowBridge::log(LogLevel level, std::string_view message) {
  // Any level other than Warning is logged as Info.
  common::log(level == LogLevel::Warning ? common::LogLevel::Warning : common::LogLevel::Info,
              message);
}

}  // namespace tabrivo::app
