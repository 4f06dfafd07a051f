// ConversionStore: the cleaned tables between cleaning and generation.
//
// Four independent cells, each behind its own lock: the balance slot (one
// table), and the journal, auxiliary balance and auxiliary detail maps (keyed
// by the exact source path the page sent). Every operation that takes several
// locks takes them in that order, so no two operations can deadlock. Locks are
// scoped, so a thread that throws while holding one leaves the cell usable.
// All members are safe to call from any thread.
#pragma once

#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "table/table.h"

namespace tabrivo::store {

using TableMap = std::map<std::string, table::Table, std::less<>>;

class GenerationAccess;

class ConversionStore {
 public:
  // Called while the written cell is still locked, so an event sent from it
  // reaches a page only once the table can be read. If it throws, the table
  // stays stored and the exception propagates after the lock is released.
  using OnStored = std::function<void()>;

  void store_balance(table::Table table, const OnStored& on_stored = {});
  void store_journal(std::string path, table::Table table, const OnStored& on_stored = {});
  void store_aux_balance(std::string path, table::Table table, const OnStored& on_stored = {});
  void store_aux_detail(std::string path, table::Table table, const OnStored& on_stored = {});

  // Empties all four cells: locks them in order, clears, releases in reverse,
  // so no reader ever sees a half-cleared store.
  void clear_all();

  // Removes what `path` contributed under its former sheet type `old_type`:
  // "科目余额表" empties the balance slot whoever filled it; the three other
  // sheet types remove `path` from their map; any other text does nothing.
  void clear_one(std::string_view path, std::string_view old_type);

  // Takes all four locks in order and hands them to the generation run,
  // which releases each cell when it is done with it.
  GenerationAccess lock_for_generation();

  // Copies for inspection (tests, diagnostics); each takes one lock.
  std::optional<table::Table> balance() const;
  std::optional<table::Table> journal(std::string_view path) const;
  std::optional<table::Table> aux_balance(std::string_view path) const;
  std::optional<table::Table> aux_detail(std::string_view path) const;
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

  static void store_in_map(Cell<TableMap>& cell, std::string path, table::Table table,
                           const OnStored& on_stored);

  Cell<std::optional<table::Table>> balance_;
  Cell<TableMap> journals_;
  Cell<TableMap> aux_balances_;
  Cell<TableMap> aux_details_;
};

}  // namespace tabrivo::store
