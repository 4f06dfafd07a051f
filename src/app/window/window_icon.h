// The 128 x 128 RGBA window icon, drawn from a few shapes at start-up
// (no file is read).
#pragma once

#include <cstdint>
#include <vector>

namespace tabrivo::app {

inline constexpr int kIconSize = 128;

// kIconSize * kIconSize pixels, 4 bytes each (R, G, B, A), rows top down.
std::vector<std::uint8_t> window_icon_pixels();

}  // namespace tabrivo::app
