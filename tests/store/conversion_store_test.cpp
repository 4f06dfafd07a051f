#include "store/conversion_store.h"

#include <gtest/gtest.h>

#include <chrono>
#include <atomic>
#include <stdexcept>
#include <thread>
#include <string_view>

#include "store/generation_access.h"
#include "store_fixtures.h"

namespace tabrivo::store {
namespace {

using testing::tag_of;
using testing::tagged_table;

// A store with one table in every cell, each under the path "a.xlsx".
void fill(ConversionStore& store) {
  store.store_balance(tagged_table("balance"));
  store.store_journal("a.xlsx", tagged_table("journal"));
  store.store_aux_balance("a.xlsx", tagged_table("aux balance"));
  store.store_aux_detail("a.xlsx", tagged_table("aux detail"));
}

TEST(ConversionStore, LaterCleaningOfTheSameFileReplacesTheEarlierOne) {
  ConversionStore store;
  store.store_journal("a.xlsx", tagged_table("first"));
  store.store_journal("a.xlsx", tagged_table("second"));
  store.store_journal("b.xlsx", tagged_table("other"));
  EXPECT_EQ(store.journal_count(), 2U);
  EXPECT_EQ(tag_of(store.journal("a.xlsx")), "second");

  store.store_balance(tagged_table("from a"));
  store.store_balance(tagged_table("from b"));
  EXPECT_EQ(tag_of(store.balance()), "from b");
}

// One workbook with a sheet per company or period: each sheet is a source
// of its own, whose table, claim and removal leave the other sheets alone.
TEST(ConversionStore, SheetsOfOneWorkbookAreKeptApart) {
  ConversionStore store;
  const SourceSheet first{"/d/book.xlsx", "甲公司"};
  const SourceSheet second{"/d/book.xlsx", "乙公司"};
  store.store_journal(first, tagged_table("甲 journal"));
  store.store_journal(second, tagged_table("乙 journal"));
  store.store_aux_balance(first, tagged_table("甲 aux"));
  store.store_aux_balance(second, tagged_table("乙 aux"));
  EXPECT_EQ(store.journal_count(), 2U);
  EXPECT_EQ(tag_of(store.journal(first)), "甲 journal");
  EXPECT_EQ(tag_of(store.journal(second)), "乙 journal");
  EXPECT_FALSE(store.journal("/d/book.xlsx").has_value());  // a path alone is a third source

  const CleaningTicket of_first = store.issue_ticket(Slot::Journal, first);
  const CleaningTicket of_second = store.issue_ticket(Slot::Journal, second);
  EXPECT_EQ(store.store(of_second, tagged_table("乙 again")), StoreOutcome::Stored);
  EXPECT_EQ(store.store(of_first, tagged_table("甲 again")), StoreOutcome::Stored);

  store.clear_one(second, "辅助科目余额表");
  EXPECT_EQ(store.aux_balance_count(), 1U);
  EXPECT_EQ(tag_of(store.aux_balance(first)), "甲 aux");
  store.clear_one(first, "序时账");
  EXPECT_EQ(store.journal_count(), 1U);
  EXPECT_EQ(tag_of(store.journal(second)), "乙 again");
}

// A cleaning asked for in one conversion and finished after the next began
// must not land in the next one's output.
TEST(ConversionStore, TicketsOfAnAbandonedConversionStoreNothing) {
  ConversionStore store;
  const auto first_conversion = store.conversion();
  const CleaningTicket journal = store.issue_ticket(Slot::Journal, "a.xlsx");
  const CleaningTicket balance = store.issue_ticket(Slot::Balance, "");
  store.clear_all();
  EXPECT_NE(store.conversion(), first_conversion);

  bool announced = false;
  const auto announce = [&announced] { announced = true; };
  EXPECT_EQ(store.store(journal, tagged_table("late"), announce), StoreOutcome::OldConversion);
  EXPECT_EQ(store.store(balance, tagged_table("late"), announce), StoreOutcome::OldConversion);
  EXPECT_FALSE(announced);
  EXPECT_EQ(store.journal_count(), 0U);
  EXPECT_FALSE(store.balance().has_value());

  const CleaningTicket current = store.issue_ticket(Slot::Journal, "a.xlsx");
  EXPECT_EQ(store.store(current, tagged_table("now"), announce), StoreOutcome::Stored);
  EXPECT_TRUE(announced);
  EXPECT_EQ(tag_of(store.journal("a.xlsx")), "now");
}

// Two cleanings of one file finishing out of order: the one asked for last
// stays, whichever ends last.
TEST(ConversionStore, TheLastCleaningAskedForAFileWins) {
  ConversionStore store;
  const CleaningTicket older = store.issue_ticket(Slot::AuxDetail, "a.xlsx");
  const CleaningTicket newer = store.issue_ticket(Slot::AuxDetail, "a.xlsx");
  const CleaningTicket other_file = store.issue_ticket(Slot::AuxDetail, "b.xlsx");
  const CleaningTicket other_slot = store.issue_ticket(Slot::Journal, "a.xlsx");
  EXPECT_EQ(store.store(newer, tagged_table("newer")), StoreOutcome::Stored);
  EXPECT_EQ(store.store(older, tagged_table("older")), StoreOutcome::Superseded);
  EXPECT_EQ(store.store(other_file, tagged_table("b")), StoreOutcome::Stored);
  EXPECT_EQ(store.store(other_slot, tagged_table("journal")), StoreOutcome::Stored);
  EXPECT_EQ(tag_of(store.aux_detail("a.xlsx")), "newer");
  EXPECT_EQ(store.aux_detail_count(), 2U);

  // A ticket is good for one table only.
  EXPECT_EQ(store.store(newer, tagged_table("again")), StoreOutcome::Superseded);
  EXPECT_EQ(tag_of(store.aux_detail("a.xlsx")), "newer");
}

// The file's type was changed while its cleaning ran: the old type's table
// must not come back after clear_one removed it.
TEST(ConversionStore, ClearOneSupersedesCleaningsStillRunningForThatPlace) {
  struct Case {
    Slot slot;
    std::string_view old_type;
    const char* cleared_path;
    StoreOutcome outcome;
  };
  const Case kCases[] = {
      {Slot::Journal, "序时账", "a.xlsx", StoreOutcome::Superseded},
      {Slot::AuxBalance, "辅助科目余额表", "a.xlsx", StoreOutcome::Superseded},
      {Slot::AuxDetail, "辅助明细账", "a.xlsx", StoreOutcome::Superseded},
      {Slot::Balance, "科目余额表", "another.xlsx", StoreOutcome::Superseded},  // whoever filled it
      {Slot::Journal, "序时账", "b.xlsx", StoreOutcome::Stored},
      {Slot::Journal, "辅助明细账", "a.xlsx", StoreOutcome::Stored},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(std::string(c.old_type) + " / " + std::string(c.cleared_path));
    ConversionStore store;
    const CleaningTicket ticket = store.issue_ticket(c.slot, "a.xlsx");
    store.clear_one(c.cleared_path, c.old_type);
    EXPECT_EQ(store.store(ticket, tagged_table("late")), c.outcome);
  }
}

TEST(ConversionStore, ClearOneRemovesWhatTheFileContributedUnderItsOldType) {
  struct Case {
    std::string_view old_type;
    const char* path;
    std::size_t balances, journals, aux_balances, aux_details;
  };
  const Case kCases[] = {
      {"科目余额表", "another.xlsx", 0, 1, 1, 1},  // the slot empties whoever filled it
      {"序时账", "a.xlsx", 1, 0, 1, 1},
      {"辅助科目余额表", "a.xlsx", 1, 1, 0, 1},
      {"辅助明细账", "a.xlsx", 1, 1, 1, 0},
      {"序时账", "b.xlsx", 1, 1, 1, 1},  // a key that is not there
      {"", "a.xlsx", 1, 1, 1, 1},
      {"凭证表", "a.xlsx", 1, 1, 1, 1},
      {"序时账 ", "a.xlsx", 1, 1, 1, 1},  // compared exactly
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(std::string(c.old_type) + " / " + std::string(c.path));
    ConversionStore store;
    fill(store);
    store.clear_one(c.path, c.old_type);
    EXPECT_EQ(store.balance().has_value() ? 1U : 0U, c.balances);
    EXPECT_EQ(store.journal_count(), c.journals);
    EXPECT_EQ(store.aux_balance_count(), c.aux_balances);
    EXPECT_EQ(store.aux_detail_count(), c.aux_details);
  }
}

TEST(ConversionStore, ClearAllEmptiesEveryCellAndIsHarmlessWhenEmpty) {
  ConversionStore store;
  store.clear_all();
  fill(store);
  store.clear_all();
  EXPECT_FALSE(store.balance().has_value());
  EXPECT_EQ(store.journal_count() + store.aux_balance_count() + store.aux_detail_count(), 0U);
}

TEST(ConversionStore, OnStoredRunsWhileTheCellIsLocked) {
  ConversionStore store;
  std::atomic<bool> reader_done = false;
  bool reader_done_during_callback = true;
  std::thread reader;
  store.store_journal("a.xlsx", tagged_table("t"), [&] {
    // A reader of the same cell must wait until the callback has returned.
    reader = std::thread([&] {
      store.journal_count();
      reader_done = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    reader_done_during_callback = reader_done.load();
  });
  reader.join();
  EXPECT_FALSE(reader_done_during_callback);
  EXPECT_TRUE(reader_done.load());
}

TEST(ConversionStore, SurvivesAWriterThatFailsWhileHoldingTheLock) {
  ConversionStore store;
  EXPECT_THROW(store.store_balance(tagged_table("kept"),
                                   [] { throw std::runtime_error("event could not be sent"); }),
               std::runtime_error);
  EXPECT_THROW(store.store_aux_detail("a.xlsx", tagged_table("kept"),
                                      [] { throw std::runtime_error("event could not be sent"); }),
               std::runtime_error);
  // The tables stay stored and every cell still takes new work.
  EXPECT_EQ(tag_of(store.balance()), "kept");
  store.store_balance(tagged_table("next"));
  EXPECT_EQ(tag_of(store.balance()), "next");
  store.clear_one("a.xlsx", "辅助明细账");
  EXPECT_EQ(store.aux_detail_count(), 0U);
  store.clear_all();
}

// The row account of a cleaning lives and goes with its table.
TEST(ConversionStore, KeepsEachTablesRowAccountBesideIt) {
  const auto account = [](std::string file, std::size_t rows) {
    common::RowAccount counted;
    counted.file = std::move(file);
    counted.rows_in_sheet = rows;
    return counted;
  };
  const auto rows_of = [](const ConversionStore& store) {
    std::vector<std::size_t> rows;
    for (const auto& counted : store.row_accounts()) rows.push_back(counted.rows_in_sheet);
    return rows;
  };
  ConversionStore store;
  store.store(store.issue_ticket(Slot::Balance, ""), tagged_table("balance"), account("b.xlsx", 1));
  store.store(store.issue_ticket(Slot::Journal, "j.xlsx"), tagged_table("journal"), account("j.xlsx", 2));
  EXPECT_EQ(rows_of(store), (std::vector<std::size_t>{1, 2}));

  // A later cleaning replaces it; one stored without an account leaves none.
  store.store(store.issue_ticket(Slot::Journal, "j.xlsx"), tagged_table("journal"), account("j.xlsx", 3));
  EXPECT_EQ(rows_of(store), (std::vector<std::size_t>{1, 3}));
  store.store(store.issue_ticket(Slot::Balance, ""), tagged_table("balance"));
  EXPECT_EQ(rows_of(store), (std::vector<std::size_t>{3}));

  // A superseded cleaning stores neither.
  const auto old_ticket = store.issue_ticket(Slot::Journal, "j.xlsx");
  store.issue_ticket(Slot::Journal, "j.xlsx");
  EXPECT_EQ(store.store(old_ticket, tagged_table("old"), account("j.xlsx", 9)), StoreOutcome::Superseded);
  EXPECT_EQ(rows_of(store), (std::vector<std::size_t>{3}));

  store.clear_one("j.xlsx", "序时账");
  EXPECT_TRUE(store.row_accounts().empty());
  store.store(store.issue_ticket(Slot::Journal, "j.xlsx"), tagged_table("journal"), account("j.xlsx", 4));
  store.clear_all();
  EXPECT_TRUE(store.row_accounts().empty());
  EXPECT_TRUE(GenerationAccess(store).row_accounts().empty());
}

TEST(GenerationAccess, HoldsAllCellsAndReleasesThemOneByOne) {
  ConversionStore store;
  fill(store);
  {
    GenerationAccess access = store.lock_for_generation();
    EXPECT_TRUE(access.holds_all());
    EXPECT_EQ(tag_of(access.balance()), "balance");
    access.release_balance();
    EXPECT_FALSE(access.holds_all());
    EXPECT_THROW(access.balance(), std::logic_error);
    // A released cell is free for other threads while the run goes on.
    std::thread([&] { store.store_balance(tagged_table("while generating")); }).join();
    EXPECT_EQ(access.journals().size(), 1U);
    access.release_journals();
  }
  // The destructor released the rest.
  store.clear_all();
  EXPECT_EQ(store.aux_detail_count(), 0U);
}

}  // namespace
}  // namespace tabrivo::store
