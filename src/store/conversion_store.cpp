/*
 * Keeps the tables of the current conversion: one balance, and maps by source sheet for journals,
 * auxiliary balances and auxiliary details, each cell behind its own mutex. Cleaning work takes a
 * ticket from issue_ticket and hands its table to store, which accepts it only while the
 * conversion number is unchanged and the ticket is the latest for its place. Claims and row
 * accounts share requests_mutex_; where both locks are needed, the cell's lock is taken first and
 * requests_mutex_ second. The clear methods drop claims together with tables, so work still
 * running cannot bring a cleared table back.
 */
#include "store/conversion_store.h"

#include <utility>

#include "common/domain_texts.h"
#include "store/generation_access.h"

namespace tabrivo::store {

// Stores without a ticket and leaves the claims alone, so a ticket issued earlier can still
// replace this table. on_stored may be empty; it runs under the lock once the table is in, so
// readers of the balance wait for it.
void ConversionStore::store_balance(table::Table table, const OnStored& on_stored) {
  std::optional<table::Table> previous;
  {
    const std::lock_guard lock(balance_.mutex);
    previous = std::exchange(balance_.value, std::move(table));
    if (on_stored) on_stored();
  }
  // `previous` is released here, outside the lock.
}

void ConversionStore::store_in_map(Cell<TableMap>& cell, SourceSheet source, table::Table table,
                                   const OnStored& on_stored) {
  std::optional<table::Table> previous;
  {
    const std::lock_guard lock(cell.mutex);
    // A new source gets a default table here, which is simply overwritten; for a known source the
    // old table is moved out first, so that it is destroyed after the lock is released.
    auto [it, inserted] = cell.value.try_emplace(std::move(source));
    if (!inserted) previous = std::move(it->second);
    it->second = std::move(table);
    if (on_stored) on_stored();
  }
}

void ConversionStore::store_journal(SourceSheet source, table::Table table,
                                    const OnStored& on_stored) {
  store_in_map(journals_, std::move(source), std::move(table), on_stored);
}

void ConversionStore::store_aux_balance(SourceSheet source, table::Table table,
                                        const OnStored& on_stored) {
  store_in_map(aux_balances_, std::move(source), std::move(table), on_stored);
}

void ConversionStore::store_aux_detail(SourceSheet source, table::Table table,
                                       const OnStored& on_stored) {
  store_in_map(aux_details_, std::move(source), std::move(table), on_stored);
}

// Registers the newest request for a place. If tickets 7 and 8 are issued for the same sheet, only
// 8 can store, whichever finishes first.
CleaningTicket ConversionStore::issue_ticket(Slot slot, SourceSheet source) {
  CleaningTicket ticket;
  // If clear_all runs between this load and the claim below, the ticket carries the old number and
  // store refuses it.
  ticket.conversion = conversion_.load();
  ticket.slot = slot;
  // There is a single balance, so its source is blanked: balance tickets from different sheets
  // compete for one claim. forget_claim must build its key the same way.
  ticket.source = slot == Slot::Balance ? SourceSheet() : std::move(source);
  const std::lock_guard lock(requests_mutex_);
  ticket.request = ++last_request_;
  latest_claims_[{ticket.slot, ticket.source}] = ticket.request;
  return ticket;
}

// The caller must hold requests_mutex_. A claim that was used, forgotten or cleared is no longer
// found, so the answer is then false.
bool ConversionStore::is_latest_claim(const CleaningTicket& ticket) const {
  const auto found = latest_claims_.find(std::pair{ticket.slot, ticket.source});
  return found != latest_claims_.end() && found->second == ticket.request;
}

// Takes requests_mutex_ itself, while clear_one already holds the cell's lock. That keeps a store
// from slipping in between dropping the claim and removing the table.
void ConversionStore::forget_claim(Slot slot, const SourceSheet& source) {
  const std::lock_guard lock(requests_mutex_);
  const std::pair key{slot, slot == Slot::Balance ? SourceSheet() : source};
  latest_claims_.erase(key);
  accounts_.erase(key);
}

StoreOutcome ConversionStore::store(const CleaningTicket& ticket, table::Table table,
                                    const OnStored& on_stored) {
  return store_with_account(ticket, std::move(table), std::nullopt, on_stored);
}

StoreOutcome ConversionStore::store(const CleaningTicket& ticket, table::Table table,
                                    common::RowAccount account, const OnStored& on_stored) {
  return store_with_account(ticket, std::move(table), std::move(account), on_stored);
}

std::vector<common::RowAccount> ConversionStore::row_accounts() const {
  const std::lock_guard lock(requests_mutex_);
  std::vector<common::RowAccount> accounts;
  accounts.reserve(accounts_.size());
  for (const auto& [place, account] : accounts_) accounts.push_back(account);
  return accounts;
}

// Checks the ticket and puts the table in under one hold of the cell's lock. Any outcome but
// Stored leaves the cell as it was and on_stored uncalled.
StoreOutcome ConversionStore::store_with_account(const CleaningTicket& ticket, table::Table table,
                                                 std::optional<common::RowAccount> account,
                                                 const OnStored& on_stored) {
  // Decided under the cell's lock: clear_all and clear_one change the claims
  // only while holding it, so the answer holds until the table is in.
  const auto claim = [&]() {
    // Tested before the claim: clear_all also drops the claims, so in the other order a ticket
    // from an earlier conversion would be reported as Superseded.
    if (ticket.conversion != conversion_.load()) return StoreOutcome::OldConversion;
    const std::lock_guard lock(requests_mutex_);
    if (!is_latest_claim(ticket)) return StoreOutcome::Superseded;
    // Uses the claim up, so a second store with the same ticket is Superseded.
    latest_claims_.erase(std::pair{ticket.slot, ticket.source});
    // A table stored without its account leaves none from an earlier one.
    if (account) {
      accounts_[{ticket.slot, ticket.source}] = std::move(*account);
    } else {
      accounts_.erase(std::pair{ticket.slot, ticket.source});
    }
    return StoreOutcome::Stored;
  };
  std::optional<table::Table> previous;  // released on return, after the lock
  const auto store_in = [&](Cell<TableMap>& cell) {
    const std::lock_guard lock(cell.mutex);
    const StoreOutcome outcome = claim();
    if (outcome != StoreOutcome::Stored) return outcome;
    auto [it, inserted] = cell.value.try_emplace(ticket.source);
    if (!inserted) previous = std::move(it->second);
    it->second = std::move(table);
    if (on_stored) on_stored();
    return outcome;
  };
  switch (ticket.slot) {
    case Slot::Balance: {
      const std::lock_guard lock(balance_.mutex);
      const StoreOutcome outcome = claim();
      if (outcome != StoreOutcome::Stored) return outcome;
      previous = std::exchange(balance_.value, std::move(table));
      if (on_stored) on_stored();
      return outcome;
    }
    case Slot::Journal:
      return store_in(journals_);
    case Slot::AuxBalance:
      return store_in(aux_balances_);
    case Slot::AuxDetail:
      return store_in(aux_details_);
  }
  // Reached only when the slot is none of the four values above; nothing has been stored.
  return StoreOutcome::Superseded;
}

void ConversionStore::clear_all() {
  std::optional<table::Table> balance;
  TableMap journals;
  TableMap aux_balances;
  TableMap aux_details;
  {
    // All four cells stay locked together, so no store can land between emptying one and the next.
    // Other code that holds several of these locks must take them in this order, or two threads
    // could block each other.
    std::unique_lock balance_lock(balance_.mutex);
    std::unique_lock journals_lock(journals_.mutex);
    std::unique_lock aux_balances_lock(aux_balances_.mutex);
    std::unique_lock aux_details_lock(aux_details_.mutex);
    balance = std::exchange(balance_.value, std::nullopt);
    journals.swap(journals_.value);
    aux_balances.swap(aux_balances_.value);
    aux_details.swap(aux_details_.value);
    {
      const std::lock_guard requests_lock(requests_mutex_);
      latest_claims_.clear();
      accounts_.clear();
      // Raised in the same hold that drops the claims: going from 4 to 5, a ticket carrying 4 gets
      // OldConversion from then on.
      conversion_.fetch_add(1);
    }
    aux_details_lock.unlock();
    aux_balances_lock.unlock();
    journals_lock.unlock();
    balance_lock.unlock();
  }
  // The old tables are released here, after every lock is free again.
}

// Removes what one sheet stored under its old type; a type that matches none of the four changes
// nothing. For the balance the source is not compared, as there is only one.
void ConversionStore::clear_one(const SourceSheet& source, std::string_view old_type) {
  auto erase_from = [this, &source](Cell<TableMap>& cell, Slot slot) {
    std::optional<table::Table> removed;
    const std::lock_guard lock(cell.mutex);
    // Done even when no table is stored yet, since a cleaning still under way could otherwise add
    // one after the clear.
    forget_claim(slot, source);
    if (const auto it = cell.value.find(source); it != cell.value.end()) {
      removed = std::move(it->second);
      cell.value.erase(it);
    }
    return removed;
  };

  // Holds the removed table until the method returns, after the cell's lock has been released.
  std::optional<table::Table> removed;
  if (old_type == domain::kSheetBalance) {
    const std::lock_guard lock(balance_.mutex);
    forget_claim(Slot::Balance, source);
    removed = std::exchange(balance_.value, std::nullopt);
  } else if (old_type == domain::kSheetJournal) {
    removed = erase_from(journals_, Slot::Journal);
  } else if (old_type == domain::kSheetAuxBalance) {
    removed = erase_from(aux_balances_, Slot::AuxBalance);
  } else if (old_type == domain::kSheetAuxDetail) {
    removed = erase_from(aux_details_, Slot::AuxDetail);
  }
}

GenerationAccess ConversionStore::lock_for_generation() { return GenerationAccess(*this); }

// The copy is made under the lock, so the caller's result remains usable when a later store or
// clear replaces the table.
std::optional<table::Table> ConversionStore::balance() const {
  const std::lock_guard lock(balance_.mutex);
  return balance_.value;
}

namespace {

// The caller must hold the lock of the cell that owns `map`. It returns a value, because a
// reference could dangle once that lock is released.
std::optional<table::Table> find_in(const TableMap& map, const SourceSheet& source) {
  const auto it = map.find(source);
  if (it == map.end()) return std::nullopt;
  return it->second;
}

}  // namespace

std::optional<table::Table> ConversionStore::journal(const SourceSheet& source) const {
  const std::lock_guard lock(journals_.mutex);
  return find_in(journals_.value, source);
}

std::optional<table::Table> ConversionStore::aux_balance(const SourceSheet& source) const {
  const std::lock_guard lock(aux_balances_.mutex);
  return find_in(aux_balances_.value, source);
}

std::optional<table::Table> ConversionStore::aux_detail(const SourceSheet& source) const {
  const std::lock_guard lock(aux_details_.mutex);
  return find_in(aux_details_.value, source);
}

// The count is exact only while the lock is held; another thread may change it before the caller
// uses it.
std::size_t ConversionStore::journal_count() const {
  const std::lock_guard lock(journals_.mutex);
  return journals_.value.size();
}

std::size_t ConversionStore::aux_balance_count() const {
  const std::lock_guard lock(aux_balances_.mutex);
  return aux_balances_.value.size();
}

std::size_t ConversionStore::aux_detail_count() const {
  const std::lock_guard lock(aux_details_.mutex);
  return aux_details_.value.size();
}

}  // namespace tabrivo::store
