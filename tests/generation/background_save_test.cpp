#include "generation/background_save.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>

namespace tabrivo::generation {
namespace {

// What a save holds stands in for its workbook: it must be gone once the
// file is written, while the run still keeps the save's future to report it.
TEST(BackgroundSave, WhatTheSaveHoldsIsFreedOnceItHasRun) {
  const auto workbook = std::make_shared<int>(0);
  std::future<SaveOutcome> outcome = save_in_background([held = workbook]() -> SaveOutcome {
    return held ? SaveOutcome() : SaveOutcome("nothing held");
  });
  ASSERT_EQ(outcome.wait_for(std::chrono::seconds(30)), std::future_status::ready);

  EXPECT_EQ(workbook.use_count(), 1) << "the saved workbook lives on in the future until the run ends";
  EXPECT_EQ(outcome.get(), std::nullopt);
}

TEST(BackgroundSave, AFailedSaveKeepsItsText) {
  auto outcome = save_in_background([]() -> SaveOutcome { return "无法保存"; });
  EXPECT_EQ(outcome.get(), SaveOutcome("无法保存"));
}

}  // namespace
}  // namespace tabrivo::generation
