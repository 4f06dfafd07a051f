import { describe, expect, it } from 'vitest';
import { ROW_KEY, keyRows } from './grid_rows';
import type { SheetGrid } from '@/domain/sheet_grid';

describe('keyRows', () => {
  it('keys every row by its index and leaves the JSON of the grid as it was', () => {
    const grid: SheetGrid = [['科目编号', null], [1001, '库存现金'], [1002, true]];
    const before = JSON.stringify(grid);
    keyRows(grid);
    expect(grid.map((row) => (row as { [ROW_KEY]?: number })[ROW_KEY])).toEqual([0, 1, 2]);
    expect(JSON.stringify(grid)).toBe(before);
    // A copied row (the cells a page appends go to copies) carries no key.
    expect((grid[1].slice() as { [ROW_KEY]?: number })[ROW_KEY]).toBeUndefined();
  });
});
