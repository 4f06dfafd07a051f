// The generation run's hold on the whole store: all four cells locked in the
// fixed order at construction; each can be released as soon as the run is
// done with it (the destructor releases what is left). Reading a cell after
// releasing it is a programming error and throws std::logic_error.
#pragma once

#include <mutex>
#include <optional>

#include "store/conversion_store.h"

namespace tabrivo::store {

class GenerationAccess {
 public:
  explicit GenerationAccess(ConversionStore& store);
  GenerationAccess(GenerationAccess&&) noexcept = default;
  GenerationAccess& operator=(GenerationAccess&&) noexcept = default;

  std::optional<table::Table>& balance();
  TableMap& journals();
  TableMap& aux_balances();
  TableMap& aux_details();

  void release_balance() noexcept { balance_lock_ = {}; }
  void release_journals() noexcept { journals_lock_ = {}; }
  void release_aux_balances() noexcept { aux_balances_lock_ = {}; }
  void release_aux_details() noexcept { aux_details_lock_ = {}; }
  bool holds_all() const noexcept;
  // The row accounts of the tables this run holds.
  std::vector<common::RowAccount> row_accounts() const { return store_->row_accounts(); }

 private:
  ConversionStore* store_;
  std::unique_lock<std::mutex> balance_lock_;
  std::unique_lock<std::mutex> journals_lock_;
  std::unique_lock<std::mutex> aux_balances_lock_;
  std::unique_lock<std::mutex> aux_details_lock_;
};

}  // namespace tabrivo::store
