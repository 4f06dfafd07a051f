// The virtual table reads the grid's rows as they are; each row only needs a
// key of its own. A symbol keeps the key out of the JSON the grid is sent as.
import type { SheetGrid } from '@/domain/sheet_grid';

export const ROW_KEY: unique symbol = Symbol('row index');

type KeyedRow = { [ROW_KEY]?: number };

/** Gives every row its index as key, in place. */
export function keyRows(grid: SheetGrid): SheetGrid {
  for (let i = 0; i < grid.length; i++) (grid[i] as KeyedRow)[ROW_KEY] = i;
  return grid;
}
