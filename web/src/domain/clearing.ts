// The parameter record every mapping page sends with its cleaning command,
// and the first-digit direction table of the balance and auxiliary pages.
import type { Borrowing, ClearingBalance } from '../bridge/records';

export type { Borrowing, ClearingBalance };

export type Direction = '借' | '贷' | string;

export function defaultClearing(): ClearingBalance {
  return {
    year: 2022,
    account_num: '1000',
    account_name: '客商辅助',
    before_num: 0,
    after_num: 0,
    column_name: '',
    keywords: '',
  };
}

// Direction of account codes beginning with 1 to 9, in that order.
export function defaultDirections(): Direction[] {
  return ['借', '贷', '贷', '贷', '借', '贷', '借', '贷', '借'];
}

export function directionRows(directions: readonly Direction[]): Borrowing[] {
  return directions.map((borrowing, i) => ({ first_num: String(i + 1), borrowing }));
}

// The "剔除前/后多少行" counts with a missing value read as no rows.
export function rowCounts(clearing: Pick<ClearingBalance, 'before_num' | 'after_num'>): { before: number; after: number } {
  return { before: clearing.before_num ?? 0, after: clearing.after_num ?? 0 };
}
