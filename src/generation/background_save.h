// Output files written on a thread of their own while the run fills the
// next file's sheets.
#pragma once

#include <functional>
#include <future>
#include <optional>
#include <string>

namespace tabrivo::generation {

// The failure text of one save, or nothing when the file was written.
using SaveOutcome = std::optional<std::string>;

// Runs `save` on a new thread. What `save` holds (the whole workbook of a
// file) is freed as soon as it has run: std::async would keep it in the
// future's shared state until the run ends, every file of a large journal
// at once.
std::future<SaveOutcome> save_in_background(std::function<SaveOutcome()> save);

}  // namespace tabrivo::generation
