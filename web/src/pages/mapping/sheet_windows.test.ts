import { describe, expect, it, vi } from 'vitest';
import type { SheetRows } from '@/bridge';
import type { SheetGrid } from '@/domain/sheet_grid';
import { SheetWindows, windowRowsFor, type WindowOptions } from './sheet_windows';

// A sheet whose row i is [i]; `readSoFar` rows of it have been read; the
// back end gives at most `mostRows` rows a call (its cell limit).
function fakeSheet(total: number) {
  const sheet = { readSoFar: total, complete: true, calls: [] as [number, number][], refuse: false, mostRows: Infinity };
  const fetchRows = async (first: number, count: number): Promise<SheetRows> => {
    sheet.calls.push([first, count]);
    if (sheet.refuse) throw new Error('表格已关闭，请重新打开该文件。');
    const end = Math.min(first + count, first + sheet.mostRows, sheet.readSoFar);
    const rows: SheetGrid = [];
    for (let i = first; i < end; i++) rows.push([i]);
    return { first, rows, rowsRead: sheet.readSoFar, complete: sheet.complete };
  };
  return { sheet, fetchRows };
}

const settle = () => new Promise((resolve) => setTimeout(resolve, 0));

function windowsOver(total: number, options: WindowOptions = { windowSize: 10, keptWindows: 3 }) {
  const { sheet, fetchRows } = fakeSheet(total);
  const seen = { changed: 0, failures: [] as string[] };
  const head: SheetGrid = [[0], [1], [2], [3], [4]];
  const windows = new SheetWindows(head, 5, false, fetchRows, {
    changed: () => seen.changed++,
    failed: (text) => seen.failures.push(text),
  }, options);
  return { sheet, seen, windows };
}

describe('SheetWindows', () => {
  it('serves the head at once and fetches only the windows the grid shows', async () => {
    const { sheet, seen, windows } = windowsOver(100);
    expect(windows.row(4)).toEqual([4]);
    windows.progress(100, true);
    windows.want(0, 4);
    expect(sheet.calls).toEqual([]);
    windows.want(3, 25);
    expect(windows.row(12)).toBeUndefined();
    await settle();
    // Rows 5..9 of window 0 are not in the head, so window 0 is fetched too.
    expect(sheet.calls).toEqual([[0, 10], [10, 10], [20, 10]]);
    expect(windows.row(12)).toEqual([12]);
    expect(windows.row(99)).toBeUndefined();
    expect(seen.changed).toBeGreaterThan(0);
  });

  it('fetches the neighbouring windows one at a time once the shown rows are here', async () => {
    const { sheet, windows } = windowsOver(100, { windowSize: 10, keptWindows: 10, neighbours: 2 });
    windows.progress(100, true);
    windows.want(42, 47);
    // The shown window alone until it has come.
    expect(sheet.calls).toEqual([[40, 10]]);
    for (let turn = 0; turn < 6; turn++) await settle();
    expect(sheet.calls).toEqual([[40, 10], [50, 10], [30, 10], [60, 10], [20, 10]]);
    expect(windows.row(65)).toEqual([65]);

    // At the end of the sheet and beside the head there is nothing ahead to fetch.
    sheet.calls.length = 0;
    windows.want(95, 99);
    for (let turn = 0; turn < 6; turn++) await settle();
    expect(sheet.calls).toEqual([[90, 10], [80, 10], [70, 10]]);
    const top = windowsOver(100, { windowSize: 5, keptWindows: 10, neighbours: 1 });
    top.windows.progress(100, true);
    top.windows.want(0, 4);
    for (let turn = 0; turn < 4; turn++) await settle();
    expect(top.sheet.calls).toEqual([[5, 5]]);
  });

  it('fetches ahead only once the grid has stood still, and not after the page was left', async () => {
    vi.useFakeTimers();
    try {
      const { sheet, windows } = windowsOver(100, { windowSize: 10, keptWindows: 10, neighbours: 1, aheadAfterMs: 250 });
      windows.progress(100, true);
      windows.want(42, 47);
      await vi.advanceTimersByTimeAsync(200);
      // Scrolled on before the pause was over: the new place first.
      windows.want(72, 77);
      await vi.advanceTimersByTimeAsync(200);
      expect(sheet.calls).toEqual([[40, 10], [70, 10]]);
      await vi.advanceTimersByTimeAsync(100);
      expect(sheet.calls).toEqual([[40, 10], [70, 10], [80, 10]]);
      windows.stop();
      await vi.advanceTimersByTimeAsync(1000);
      expect(sheet.calls).toHaveLength(3);
    } finally {
      vi.useRealTimers();
    }
  });

  it('asks once for a window already on its way', async () => {
    const { sheet, windows } = windowsOver(100);
    windows.progress(100, true);
    windows.want(40, 45);
    windows.want(41, 46);
    await settle();
    windows.want(40, 49);
    await settle();
    expect(sheet.calls).toEqual([[40, 10]]);
  });

  it('keeps a bounded number of windows, dropping the least recently used', async () => {
    const { sheet, windows } = windowsOver(1000);
    windows.progress(1000, true);
    for (const first of [100, 200, 300]) {
      windows.want(first, first + 9);
      await settle();
    }
    windows.want(100, 109); // used again, so 200 is now the oldest
    windows.want(400, 409);
    await settle();
    expect(windows.heldRows).toBe(30);
    expect(windows.row(205)).toBeUndefined();
    expect(windows.row(105)).toEqual([105]);
    expect(windows.row(405)).toEqual([405]);
    sheet.calls.length = 0;
    windows.want(200, 209);
    await settle();
    expect(sheet.calls).toEqual([[200, 10]]);
  });

  it('fetches a window again once the read has gone past its short end', async () => {
    const { sheet, windows } = windowsOver(100);
    sheet.readSoFar = 25;
    sheet.complete = false;
    windows.progress(25, false);
    windows.want(20, 29);
    await settle();
    expect(windows.row(24)).toEqual([24]);
    expect(windows.rowCount).toBe(25);
    windows.want(20, 29);
    await settle();
    expect(sheet.calls).toHaveLength(1);

    sheet.readSoFar = 100;
    sheet.complete = true;
    windows.progress(100, true);
    windows.want(20, 29);
    await settle();
    expect(sheet.calls).toEqual([[20, 10], [20, 10]]);
    expect(windows.row(29)).toEqual([29]);
    expect(windows.complete).toBe(true);
  });

  it('fetches the rows the grid stands on once the read reaches them', async () => {
    const { sheet, windows } = windowsOver(100);
    sheet.readSoFar = 30;
    sheet.complete = false;
    windows.progress(30, false);
    windows.want(60, 69);
    await settle();
    expect(sheet.calls).toEqual([]);
    sheet.readSoFar = 65;
    windows.progress(65, false);
    await settle();
    expect(windows.row(64)).toEqual([64]);
    sheet.readSoFar = 100;
    sheet.complete = true;
    windows.progress(100, true);
    await settle();
    expect(windows.row(69)).toEqual([69]);
    expect(sheet.calls).toEqual([[60, 10], [60, 10]]);
  });

  it('reports a refused fetch once and stops fetching', async () => {
    const { sheet, seen, windows } = windowsOver(100);
    windows.progress(100, true);
    sheet.refuse = true;
    windows.want(50, 59);
    await settle();
    windows.want(60, 79);
    await settle();
    expect(seen.failures).toEqual(['Error: 表格已关闭，请重新打开该文件。']);
    expect(sheet.calls).toHaveLength(1);
  });

  it('drops answers that arrive after the page was left', async () => {
    const { windows } = windowsOver(100);
    windows.progress(100, true);
    windows.want(50, 59);
    windows.stop();
    await settle();
    expect(windows.heldRows).toBe(0);
    expect(windows.row(55)).toBeUndefined();
  });

  it('never asks beyond the rows read so far', async () => {
    const { sheet, windows } = windowsOver(100);
    windows.want(0, 50);
    await settle();
    expect(sheet.calls).toEqual([]);
    sheet.readSoFar = 12;
    windows.progress(12, false);
    windows.want(0, 50);
    await settle();
    expect(sheet.calls).toEqual([[0, 10], [10, 10]]);
  });

  it.each([
    [0, 500],
    [3, 500],
    [100, 500],
    [1000, 50],
    [16_384, 3],
    [80_000, 1],
  ])('sizes windows of a sheet %i columns wide at %i rows', (columns, rows) => {
    expect(windowRowsFor(columns)).toBe(rows);
    const { windows } = windowsOver(100, { columns });
    expect(windows.windowSize).toBe(rows);
  });

  it('fetches windows of a wide sheet a few rows at a time', async () => {
    const { sheet, windows } = windowsOver(100, { columns: 16_384 });
    windows.progress(100, true);
    windows.want(6, 10);
    await settle();
    expect(sheet.calls).toEqual([[6, 3], [9, 3]]);
    expect(windows.row(10)).toEqual([10]);
  });

  it('cuts its windows to a reply the back end shortened, and asks no more after', async () => {
    const { sheet, seen, windows } = windowsOver(100, { windowSize: 10, keptWindows: 10 });
    sheet.mostRows = 4;
    windows.progress(100, true);
    windows.want(20, 29);
    await settle();
    await settle();
    expect(windows.windowSize).toBe(4);
    expect(sheet.calls).toEqual([[20, 10], [20, 4], [24, 4], [28, 4]]);
    for (let row = 20; row <= 29; row++) expect(windows.row(row)).toEqual([row]);
    windows.want(20, 29);
    windows.want(21, 29);
    await settle();
    expect(sheet.calls).toHaveLength(4);
    expect(seen.failures).toEqual([]);
  });

  it('drops a reply of a window cut since it was asked for', async () => {
    const { sheet, windows } = windowsOver(55, { windowSize: 10, keptWindows: 10 });
    sheet.mostRows = 6;
    windows.progress(55, true);
    // Windows 4 and 5 are asked for at the old size; the answer for 4 cuts
    // the windows to 6 rows, so the answer for 5 (rows 50..54, whole) is no
    // window of the new size: kept, it would stand for rows 30..35.
    windows.want(40, 54);
    await settle();
    await settle();
    expect(windows.windowSize).toBe(6);
    for (let row = 40; row <= 54; row++) expect(windows.row(row)).toEqual([row]);
    expect(windows.row(30)).toBeUndefined();
  });
});
