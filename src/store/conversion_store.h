// ConversionStore: the cleaned tables between cleaning and generation.
//
// Four independent cells, each behind its own lock: the balance slot (one
// table), and the journal, auxiliary balance and auxiliary detail maps (keyed
// by the exact source path and sheet name the page sent, so two sheets of
// one workbook are two sources). Every operation that takes several
// locks takes them in that order, so no two operations can deadlock. Locks are
// scoped, so a thread that throws while holding one leaves the cell usable.
// All members are safe to call from any thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/row_account.h"
#include "table/table.h"

namespace tabrivo::store {

// One sheet of a source workbook: what a cleaned table came from.
struct SourceSheet {
  std::string path;
  std::string sheet;  // "" from a caller that names no sheet

  SourceSheet() = default;
  SourceSheet(std::string source_path, std::string sheet_name)
      : path(std::move(source_path)), sheet(std::move(sheet_name)) {}
  // A path written out alone (tests, the balance slot's "") names no sheet;
  // a path held in a string must say its sheet.
  SourceSheet(const char* source_path) : path(source_path) {}  // NOLINT(google-explicit-constructor)

  friend auto operator<=>(const SourceSheet&, const SourceSheet&) = default;
  friend bool operator==(const SourceSheet&, const SourceSheet&) = default;
};

using TableMap = std::map<SourceSheet, table::Table>;

class GenerationAccess;

// Where a cleaning's table goes.
enum class Slot { Balance, Journal, AuxBalance, AuxDetail };

// A cleaning's claim to store its table, taken when the cleaning is asked
// for: the conversion it belongs to and its place among the cleanings of its
// file. It is honoured only while both are still the latest.
struct CleaningTicket {
  std::uint64_t conversion = 0;
  std::uint64_t request = 0;
  Slot slot = Slot::Balance;
  SourceSheet source;  // empty for the balance slot
};

enum class StoreOutcome {
  Stored,
  // Nothing stored: a later cleaning of the same file was asked for, or the
  // file's sheet type was changed, after this one was.
  Superseded,
  // Nothing stored: the conversion was abandoned (cleared or a new scan).
  OldConversion,
};

class ConversionStore {
 public:
  // Called while the written cell is still locked, so an event sent from it
  // reaches a page only once the table can be read. If it throws, the table
  // stays stored and the exception propagates after the lock is released.
  using OnStored = std::function<void()>;

  void store_balance(table::Table table, const OnStored& on_stored = {});
  void store_journal(SourceSheet source, table::Table table, const OnStored& on_stored = {});
  void store_aux_balance(SourceSheet source, table::Table table, const OnStored& on_stored = {});
  void store_aux_detail(SourceSheet source, table::Table table, const OnStored& on_stored = {});

  // The identity of the current conversion; clear_all advances it.
  std::uint64_t conversion() const noexcept { return conversion_.load(); }

  // Claims the slot (and the sheet's place in it) for a cleaning about to
  // start; any earlier claim on the same place becomes superseded.
  CleaningTicket issue_ticket(Slot slot, SourceSheet source);

  // Stores the table only if the ticket is still the latest claim of the
  // current conversion; `on_stored` runs only when it is stored.
  StoreOutcome store(const CleaningTicket& ticket, table::Table table, const OnStored& on_stored = {});
  // The same, keeping the cleaning's row account beside the table (replaced
  // and removed with it).
  StoreOutcome store(const CleaningTicket& ticket, table::Table table, common::RowAccount account,
                     const OnStored& on_stored = {});

  // Copies of the row accounts of the stored tables, balance first, then by
  // slot and path.
  std::vector<common::RowAccount> row_accounts() const;

  // Empties all four cells: locks them in order, clears, releases in reverse,
  // so no reader ever sees a half-cleared store. Starts a new conversion:
  // every worker of the old one stores nothing.
  void clear_all();

  // Removes what `source` contributed under its former sheet type
  // `old_type`: "科目余额表" empties the balance slot whoever filled it; the
  // three other sheet types remove `source` from their map; any other text
  // does nothing. Cleanings of that place still running will store nothing.
  void clear_one(const SourceSheet& source, std::string_view old_type);

  // Takes all four locks in order and hands them to the generation run,
  // which releases each cell when it is done with it.
  GenerationAccess lock_for_generation();

  // Copies for inspection (tests, diagnostics); each takes one lock.
  std::optional<table::Table> balance() const;
  std::optional<table::Table> journal(const SourceSheet& source) const;
  std::optional<table::Table> aux_balance(const SourceSheet& source) const;
  std::optional<table::Table> aux_detail(const SourceSheet& source) const;
  std::size_t journal_count() const;
  std::size_t aux_balance_count() const;
  std::size_t aux_detail_count() const;

 private:
  friend class GenerationAccess;


  template <typename T>
  struct Cell {
    mutable std::mutex mutex;
    T value;
  };

  static void store_in_map(Cell<TableMap>& cell, SourceSheet source, table::Table table,
                           const OnStored& on_stored);

  // Under requests_mutex_, which is always taken after any cell lock.
  void forget_claim(Slot slot, const SourceSheet& source);
  bool is_latest_claim(const CleaningTicket& ticket) const;
  StoreOutcome store_with_account(const CleaningTicket& ticket, table::Table table,
                                  std::optional<common::RowAccount> account, const OnStored& on_stored);

  Cell<std::optional<table::Table>> balance_;
  Cell<TableMap> journals_;
  Cell<TableMap> aux_balances_;
  Cell<TableMap> aux_details_;

  // Changed only while all four cells are locked, so a thread holding any
  // cell lock sees it stable.
  std::atomic<std::uint64_t> conversion_{1};
  mutable std::mutex requests_mutex_;
  std::uint64_t last_request_ = 0;
  std::map<std::pair<Slot, SourceSheet>, std::uint64_t> latest_claims_;
  // Under requests_mutex_, changed with the table they describe.
  std::map<std::pair<Slot, SourceSheet>, common::RowAccount> accounts_;
};

}  // namespace tabrivo::store
