/*
 * Gives one generation run exclusive use of the store's four cells, through one lock per cell. The
 * constructor blocks until it has them all, and each accessor checks its own lock before handing
 * out a reference into the store, so the store must outlive this object.
 */
#include "store/generation_access.h"

#include <stdexcept>

namespace tabrivo::store {
namespace {

// owns_lock() is false after a release and also in an object that has been moved from, so both end
// in the exception instead of an unlocked read.
void require(const std::unique_lock<std::mutex>& lock, const char* cell) {
  if (!lock.owns_lock()) {
    throw std::logic_error(std::string("the generation run read the released cell ") + cell);
  }
}

}  // namespace

// Member initialisers run in declaration order: balance slot, journal map,
// auxiliary balance map, auxiliary detail map, the store's one lock order.
GenerationAccess::GenerationAccess(ConversionStore& store)
    : store_(&store),
      balance_lock_(store.balance_.mutex),
      journals_lock_(store.journals_.mutex),
      aux_balances_lock_(store.aux_balances_.mutex),
      aux_details_lock_(store.aux_details_.mutex) {}

std::optional<table::Table>& GenerationAccess::balance() {
  require(balance_lock_, "balance");
  return store_->balance_.value;
}

TableMap& GenerationAccess::journals() {
  require(journals_lock_, "journals");
  return store_->journals_.value;
}

TableMap& GenerationAccess::aux_balances() {
  require(aux_balances_lock_, "aux_balances");
  return store_->aux_balances_.value;
}

TableMap& GenerationAccess::aux_details() {
  require(aux_details_lock_, "aux_details");
  return store_->aux_details_.value;
}

bool GenerationAccess::holds_all() const noexcept {
  return balance_lock_.owns_lock() && journals_lock_.owns_lock() &&
         aux_balances_lock_.owns_lock() && aux_details_lock_.owns_lock();
}

}  // namespace tabrivo::store
