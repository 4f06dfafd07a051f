// Races between the store's users, run under ThreadSanitizer in CI: cleaning
// workers storing, clear_data, clear_readed_excel_file and a generation run
// holding every lock. None may deadlock or corrupt a cell.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "store/conversion_store.h"
#include "store/generation_access.h"
#include "store_fixtures.h"

namespace tabrivo::store {
namespace {

using testing::tagged_table;

TEST(StoreConcurrency, CleaningsClearsAndGenerationRunsNeverDeadlock) {
  ConversionStore store;
  constexpr int kRounds = 300;
  std::atomic<int> events_sent = 0;
  std::vector<std::thread> threads;

  // Cleaning workers: store and "send the event" under the cell lock.
  for (int worker = 0; worker < 4; ++worker) {
    threads.emplace_back([&, worker] {
      for (int round = 0; round < kRounds; ++round) {
        const std::string path = "file" + std::to_string(round % 3) + ".xlsx";
        auto sent = [&] { ++events_sent; };
        switch ((worker + round) % 4) {
          case 0: store.store_balance(tagged_table(path), sent); break;
          case 1: store.store_journal({path, "Sheet1"}, tagged_table(path), sent); break;
          case 2: store.store_aux_balance({path, "Sheet1"}, tagged_table(path), sent); break;
          default: store.store_aux_detail({path, "Sheet1"}, tagged_table(path), sent); break;
        }
      }
    });
  }
  // The workflow page: clear_data and clear_readed_excel_file.
  threads.emplace_back([&] {
    for (int round = 0; round < kRounds; ++round) {
      store.clear_all();
      store.clear_one({"file1.xlsx", "Sheet1"}, round % 2 == 0 ? "序时账" : "科目余额表");
    }
  });
  // Generation runs: take everything, read it, release cell by cell.
  threads.emplace_back([&] {
    for (int round = 0; round < kRounds / 3; ++round) {
      GenerationAccess access = store.lock_for_generation();
      std::size_t rows = access.balance() ? access.balance()->row_count() : 0;
      access.release_balance();
      for (const auto& [path, table] : access.journals()) rows += table.row_count();
      access.release_journals();
      for (const auto& [path, table] : access.aux_balances()) rows += table.row_count();
      access.release_aux_balances();
      for (const auto& [path, table] : access.aux_details()) rows += table.row_count();
      EXPECT_LE(rows, 10U);
    }
  });

  for (auto& thread : threads) thread.join();
  EXPECT_EQ(events_sent.load(), 4 * kRounds);
  store.clear_all();
  EXPECT_EQ(store.journal_count(), 0U);
}

}  // namespace
}  // namespace tabrivo::store
