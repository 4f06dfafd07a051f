// What the pages remember for the user between runs, in the data folder
// beside the saved templates: that the start page's statements were agreed
// (the start page is not shown again) and the folder last converted (offered
// on the Home page, never chosen for the user). Kept by the back end, not in
// the page's storage: the browser mode's address changes port on every run,
// and a page's storage is per address.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "common/json.h"

namespace tabrivo::templates {

inline constexpr std::string_view kPreferencesFileName = "preferences.json";
// A folder path longer than this is not remembered (and a stored one not offered).
inline constexpr std::size_t kMaxRememberedFolderBytes = 4096;

struct Preferences {
  bool statements_agreed = false;
  std::string last_folder;  // "" when none
};

// A change; members left empty stay as they are.
struct PreferencesChange {
  std::optional<bool> statements_agreed;
  std::optional<std::string> last_folder;
};

class UserPreferences {
 public:
  explicit UserPreferences(std::filesystem::path folder) : folder_(std::move(folder)) {}
  static UserPreferences in_data_folder();

  // What is stored; the defaults for a missing, unreadable or odd file (a
  // member of the wrong kind counts as missing). Never throws.
  Preferences read() const;
  // Throws DisplayError naming the file when it cannot be written, or the
  // folder when it is longer than kMaxRememberedFolderBytes.
  void change(const PreferencesChange& change) const;

 private:
  std::filesystem::path folder_;
};

// The reply of get_preferences: {"statementsAgreed": bool, "lastFolder": text}.
Json preferences_json(const Preferences& preferences);

}  // namespace tabrivo::templates
