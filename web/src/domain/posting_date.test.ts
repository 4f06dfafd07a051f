import { describe, expect, it } from 'vitest';
import { defaultClearing } from './clearing';
import { buildColumns } from './columns';
import { deriveCells } from './derived_cells';
import { MSG_DATE_FORMAT } from './messages';
import { postingMonth } from './posting_date';
import type { CellValue, SheetGrid } from './sheet_grid';

describe('postingMonth', () => {
  it.each<[CellValue, string | null]>([
    ['2023/01/05', '01'],
    ['20230105', '01'],
    [20230105, '01'],
    ['2023-12-31', '12'],
    ['2023/0105', '01'],
    ['记账 2023-02-28 00:00', '02'],
    ['2023-1-5', null],
    ['01-05', null],
    ['２０２３-01-05', null],
    ['', null],
    [null, null],
    [true, null],
  ])('%j -> %j', (cell, month) => {
    expect(postingMonth(cell)).toBe(month);
  });
});

// One journal or detail ledger with a title row, the given date cell and
// a total row; the title and total rows are removed by the row counts.
function ledger(titles: string[], ...rows: CellValue[][]): SheetGrid {
  return [titles.map(() => '标题'), ...rows, titles.map(() => '合计')];
}

describe.each(['voucher', 'subsidiary'] as const)('date derivation on the %s page', (page) => {
  const derive = (titles: string[], sheet: SheetGrid, year: number | null = 2023) =>
    deriveCells(page, {
      columns: buildColumns([titles]),
      grid: sheet,
      clearing: { ...defaultClearing(), year, before_num: 1, after_num: 1 },
    });

  it.each<[CellValue, string]>([
    ['2023/01/05', '01'],
    ['20230105', '01'],
    [20230105, '01'],
  ])('the posting date %j gives the month %s', (date, month) => {
    const result = derive(['记账时间'], ledger(['记账时间'], [date]));
    expect(result.ok).toBe(true);
    if (!result.ok) return;
    expect(result.grid.map((row) => row[2])).toEqual([null, month, null]);
    expect(result.grid.map((row) => row[1])).toEqual(['2023', '2023', '2023']);
  });

  it.each<[CellValue]>([['2023-1-5'], ['01-05'], [null], ['']])('the posting date %j fails and nothing is derived', (date) => {
    const sheet = ledger(['记账时间'], ['2023-01-05'], [date]);
    const before = structuredClone(sheet);
    expect(derive(['记账时间'], sheet)).toEqual({ ok: false, error: MSG_DATE_FORMAT, highlightCheckbox: false });
    expect(sheet).toEqual(before);
  });

  it('a wrong date outside the kept rows does not matter', () => {
    expect(derive(['记账时间'], ledger(['记账时间'], ['2023-01-05'])).ok).toBe(true);
  });

  it.each<[string, string[], CellValue[], number | null, string]>([
    ['month and day, year from the parameters', ['会计月', '会计日'], [3, 5], 2022, '2022-3-5'],
    ['month only, day 28', ['会计月'], ['03'], 2022, '2022-03-28'],
    ['year from the row', ['会计年', '会计月', '会计日'], ['2021', 12, '31'], 2022, '2021-12-31'],
    ['no year parameter', ['会计月', '会计日'], [1, 2], null, '-1-2'],
  ])('the date from %s', (_name, titles, row, year, date) => {
    const result = derive(titles, ledger(titles, row), year);
    expect(result.ok).toBe(true);
    if (!result.ok) return;
    const dateColumn = result.columns.findIndex((c) => c.title === '记账时间');
    // Appended cells stand in the order of the appended columns.
    expect(result.grid[1][dateColumn]).toBe(date);
    expect(result.grid[1]).toHaveLength(result.columns.length);
  });
});
