#include "generation/background_save.h"

#include <utility>

namespace tabrivo::generation {

std::future<SaveOutcome> save_in_background(std::function<SaveOutcome()> save) {
  return std::async(std::launch::async, [save = std::move(save)]() mutable {
    // Moved out, so the workbook goes with this frame once the file is written.
    const std::function<SaveOutcome()> saving = std::exchange(save, nullptr);
    return saving();
  });
}

}  // namespace tabrivo::generation
