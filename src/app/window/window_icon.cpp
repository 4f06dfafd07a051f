#include "app/window/window_icon.h"

namespace tabrivo::app {
namespace {

constexpr int kCorner = 24;

bool inside_rounded_square(int x, int y) {
  const int cx = x < kCorner ? kCorner : (x >= kIconSize - kCorner ? kIconSize - kCorner - 1 : x);
  const int cy = y < kCorner ? kCorner : (y >= kIconSize - kCorner ? kIconSize - kCorner - 1 : y);
  const int dx = x - cx;
  const int dy = y - cy;
  return dx * dx + dy * dy <= kCorner * kCorner;
}

// A "T" of two bars, the program's initial.
bool inside_letter(int x, int y) {
  const bool top_bar = y >= 32 && y < 48 && x >= 28 && x < 100;
  const bool stem = y >= 48 && y < 100 && x >= 56 && x < 72;
  return top_bar || stem;
}

}  // namespace

std::vector<std::uint8_t> window_icon_pixels() {
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(kIconSize * kIconSize * 4), 0);
  for (int y = 0; y < kIconSize; ++y) {
    for (int x = 0; x < kIconSize; ++x) {
      if (!inside_rounded_square(x, y)) continue;
      std::uint8_t* pixel = &pixels[static_cast<std::size_t>((y * kIconSize + x) * 4)];
      const bool letter = inside_letter(x, y);
      pixel[0] = letter ? 255 : 0x2f;
      pixel[1] = letter ? 255 : 0x6f;
      pixel[2] = letter ? 255 : 0xde;
      pixel[3] = 255;
    }
  }
  return pixels;
}

}  // namespace tabrivo::app
