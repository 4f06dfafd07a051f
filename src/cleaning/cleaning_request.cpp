/*
 * Turns a request into a cleaned table in one nested call: the clearing record is read, the mapped
 * table is built from the grid and the column list, and that temporary is handed to the cleaning
 * for the sheet type. The overloads with an account give the same object to both the build and the
 * cleaning. Nothing is caught here, so an error from either step reaches the caller.
 */
#include "cleaning/cleaning_request.h"

#include "cleaning/aux_balance_cleaning.h"
#include "cleaning/aux_detail_cleaning.h"
#include "cleaning/balance_cleaning.h"
#include "cleaning/journal_cleaning.h"
#include "cleaning/mapped_table.h"
#include "cleaning/request_records.h"

namespace tabrivo::cleaning {
namespace {

// Dereferences request.data without a check, so the pointer must be set before a run.
table::Table mapped_table_of(const CleaningRequest& request) {
  return build_mapped_table(*request.data, request.columns,
                            read_clearing_balance(request.clearing));
}

table::Table mapped_table_of(const CleaningRequest& request, common::RowAccount& account) {
  return build_mapped_table(*request.data, request.columns,
                            read_clearing_balance(request.clearing), account);
}

}  // namespace

table::Table run_balance_cleaning(const CleaningRequest& request) {
  return clean_balance(mapped_table_of(request), request.select_type);
}

table::Table run_journal_cleaning(const CleaningRequest& request) {
  // The journal cleaning takes no balance style, so select_type is ignored here.
  return clean_journal(mapped_table_of(request));
}

table::Table run_aux_balance_cleaning(const CleaningRequest& request) {
  return clean_aux_balance(mapped_table_of(request), request.select_type);
}

table::Table run_aux_detail_cleaning(const CleaningRequest& request) {
  return clean_aux_detail(mapped_table_of(request));
}

table::Table run_balance_cleaning(const CleaningRequest& request, common::RowAccount& account) {
  // The cleaning takes the account as a pointer because null is its default, meaning no
  // accounting.
  return clean_balance(mapped_table_of(request, account), request.select_type, &account);
}

table::Table run_journal_cleaning(const CleaningRequest& request, common::RowAccount& account) {
  return clean_journal(mapped_table_of(request, account), &account);
}

table::Table run_aux_balance_cleaning(const CleaningRequest& request, common::RowAccount& account) {
  return clean_aux_balance(mapped_table_of(request, account), request.select_type, &account);
}

table::Table run_aux_detail_cleaning(const CleaningRequest& request, common::RowAccount& account) {
  return clean_aux_detail(mapped_table_of(request, account), &account);
}

}  // namespace tabrivo::cleaning
