// The side (借 or 贷) an account code gets when the balance sheet has no
// 借贷方向 column: from a preset — the nine-entry table by first digit, or
// the general enterprise or small-enterprise chart of accounts — and the
// user's overrides by code prefix, the longest matching prefix winning over
// the preset. The balance page's confirmation, its direction preview and
// `tabrivo convert` all ask here.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/display_error.h"
#include "common/json.h"

namespace tabrivo::mapping {

enum class DirectionPreset { FirstDigit, Enterprise, SmallEnterprise };

// As mappings, templates and job files write it: "firstDigit",
// "enterprise", "smallEnterprise".
std::string_view preset_name(DirectionPreset preset);
std::optional<DirectionPreset> preset_named(std::string_view name);

struct DirectionOverride {
  std::string prefix;
  std::string direction;  // 借 or 贷
};

struct DirectionRules {
  DirectionPreset preset = DirectionPreset::FirstDigit;
  // Direction per first digit 1..9: the FirstDigit preset, and the classes
  // a chart has no accounts in.
  std::array<std::string, 9> first_digit = {"借", "贷", "贷", "贷", "借", "贷", "借", "贷", "借"};
  std::vector<DirectionOverride> overrides;
};

// Where a direction came from. Column (the sheet's own 借贷方向 column) and
// Name (the balance cleaning's rule for contra accounts by name) are what
// the direction preview reports besides the derivation's own.
enum class DirectionSource { None, Column, Preset, Prefix, Name };

struct AccountDirection {
  std::string direction;  // empty when nothing gives one
  DirectionSource source = DirectionSource::None;
};

// The code as the sheet writes it (page_cell_text): an override's prefix is
// compared with it as it stands, so "1002.01" matches the prefix "1002." but
// not "100201". Without a matching override, a code that does not begin with
// a digit 1 to 9 (a leading space, 0, a letter) gets no direction.
AccountDirection account_direction(std::string_view code, const DirectionRules& rules);

// The side the preset's chart of accounts gives a code by its class and
// its contra ranges, without the first-digit table and the overrides: empty
// for FirstDigit (no chart), for a class the chart has no accounts in, for
// a class whose accounts stand on either side, and for a code that does not
// begin with a digit 1 to 9.
std::string_view chart_class_side(DirectionPreset preset, std::string_view code);

// Bounds on what a mapping may hold, since job files and saved templates
// come from outside.
inline constexpr std::size_t kMaxDirectionOverrides = 500;
inline constexpr std::size_t kMaxOverridePrefixBytes = 64;

// A preset or override list that does not read: `member` names where
// ("direction_overrides[2].prefix"), `problem` says what is wrong, in the
// words of a job file's message.
class DirectionRuleError : public common::DisplayError {
 public:
  DirectionRuleError(std::string member, std::string problem);
  const std::string& member() const noexcept { return member_; }
  const std::string& problem() const noexcept { return problem_; }

 private:
  std::string member_;
  std::string problem_;
};

// The mapping members "direction_preset" and "direction_overrides"; a
// missing member (null) reads as the default. Throws DirectionRuleError.
DirectionPreset read_direction_preset(const Json& value);
std::vector<DirectionOverride> read_direction_overrides(const Json& value);

// Both members of `mapping` (a saved template or a job's mapping) read and
// written back in their checked form, only when they differ from the
// default, so that a mapping without them stays as it was.
void copy_direction_members(const Json& from, Json& to);

}  // namespace tabrivo::mapping
