// Large arguments the window's page sends in parts: one message per part,
// then the call naming the upload. A 100 MB argument never has to be one
// string on the page's thread (see web/src/bridge/transport.ts).
// Used on the window's main thread only.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace tabrivo::app {

class ArgumentParts {
 public:
  // Adds the next part of an upload; the first part starts it.
  void append(const std::string& upload, std::string_view part);
  // The whole argument of an upload, once; nothing for an unknown id.
  std::optional<std::string> take(const std::string& upload);
  // Drops every unfinished upload (the page that sent them has gone).
  void clear() { uploads_.clear(); }

 private:
  std::map<std::string, std::string, std::less<>> uploads_;
};

}  // namespace tabrivo::app
