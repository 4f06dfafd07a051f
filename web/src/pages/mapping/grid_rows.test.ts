import { describe, expect, it } from 'vitest';
import { ROW_KEY, fittedRowHeight, virtualRows } from './grid_rows';
import type { SheetRow } from '@/domain/sheet_grid';

describe('virtualRows', () => {
  const held = new Map<number, SheetRow>([[0, ['科目编号', null]], [2, [1001, '库存现金']]]);
  const rows = virtualRows(1_000_000, (index) => held.get(index));

  it('has the sheet length and is an array to the table, without holding rows', () => {
    expect(rows.length).toBe(1_000_000);
    expect(Array.isArray(rows)).toBe(true);
  });

  it.each([
    { index: 0, cells: ['科目编号', null] },
    { index: 2, cells: [1001, '库存现金'] },
    // Not fetched yet: an empty row, still keyed.
    { index: 1, cells: [] },
    { index: 999_999, cells: [] },
  ])('row $index reads its cells from the windows and carries its index as key', ({ index, cells }) => {
    const row = rows[index];
    expect([...row]).toEqual(cells);
    expect(row[ROW_KEY]).toBe(index);
  });

  it('has nothing past the end, and the key stays out of the JSON of a row', () => {
    expect(rows[1_000_000]).toBeUndefined();
    expect(JSON.stringify(rows[2])).toBe('[1001,"库存现金"]');
  });
});

describe('fittedRowHeight', () => {
  it.each([
    { rows: 500_000, height: 24, fitted: 24 },
    // The most rows a worksheet holds still fit at the page's height.
    { rows: 1_048_576, height: 24, fitted: 24 },
    { rows: 2_000_000, height: 24, fitted: 15 },
    // Rows stay readable: no lower than 12 px, however long the sheet.
    { rows: 10_000_000, height: 30, fitted: 12 },
  ])('$rows rows of $height px: $fitted px', ({ rows, height, fitted }) => {
    expect(fittedRowHeight(rows, height)).toBe(fitted);
    if (fitted > 12) expect(rows * fitted).toBeLessThanOrEqual(30_000_000);
  });
});
