// The virtual table reads its rows by index from an array of the sheet's
// length. Here that array holds no rows: it is a view that looks each row up
// in the page's windows when the table renders it, so a sheet of millions of
// rows costs the page only the windows it holds.
import type { SheetRow } from '@/domain/sheet_grid';

export const ROW_KEY: unique symbol = Symbol('row index');

export type KeyedRow = SheetRow & { [ROW_KEY]?: number };

// A row that has not arrived yet shows empty cells.
const EMPTY_ROW: readonly never[] = [];

/**
 * An array-like of `count` rows for the table: row i is `rowAt(i)`, or an
 * empty row while it is missing, each keyed by its index.
 */
export function virtualRows(count: number, rowAt: (index: number) => SheetRow | undefined): KeyedRow[] {
  const keyed = (index: number): KeyedRow => {
    const row = (rowAt(index) ?? (EMPTY_ROW.slice() as SheetRow)) as KeyedRow;
    row[ROW_KEY] = index;
    return row;
  };
  return new Proxy([] as KeyedRow[], {
    get(target, property, receiver) {
      if (property === 'length') return count;
      if (typeof property === 'string') {
        const index = Number(property);
        if (Number.isInteger(index) && index >= 0 && String(index) === property) return index < count ? keyed(index) : undefined;
      }
      return Reflect.get(target, property, receiver);
    },
  });
}

// Browsers lay out nothing taller than about 33.5 million pixels (2^25);
// the table's body keeps clear of that so every row can be scrolled to.
const TALLEST_BODY = 30_000_000;
const LOWEST_ROW = 12;

/** The row height a table of `rowCount` rows can have: `rowHeight`, or less for a very long sheet. */
export function fittedRowHeight(rowCount: number, rowHeight: number): number {
  if (rowCount * rowHeight <= TALLEST_BODY) return rowHeight;
  return Math.max(LOWEST_ROW, Math.floor(TALLEST_BODY / rowCount));
}
