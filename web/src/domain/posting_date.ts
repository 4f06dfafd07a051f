import type { ClearingBalance } from './clearing';
import { rowCounts } from './clearing';
import { isKeptRow } from './kept_rows';
import { MSG_DATE_FORMAT } from './messages';
import { cellText, type CellValue, type SheetGrid } from './sheet_grid';


// Four digits, an optional - or /, two digits, an optional - or /, two digits,
// anywhere in the text; the middle pair is the month.
const POSTING_DATE = /[0-9]{4}[-/]?([0-9]{2})[-/]?[0-9]{2}/;

// The two month digits of a posting date cell, or null when it holds none.
export function postingMonth(value: CellValue | undefined): string | null {
  const match = POSTING_DATE.exec(cellText(value));
  return match ? match[1] : null;
}

export function yearText(year: ClearingBalance['year']): string {
  return year === null ? '' : String(year);
}

// The month cells for a posting date column: the month for each kept row,
// null for the rows the back end removes. Fails on the first kept row whose
// date has no month.
export function monthCells(
  grid: SheetGrid,
  dateColumn: number,
  clearing: Pick<ClearingBalance, 'before_num' | 'after_num'>,
): CellValue[] | { error: string; row: number } {
  const { before, after } = rowCounts(clearing);
  const cells: CellValue[] = new Array(grid.length);
  for (let i = 0; i < grid.length; i++) {
    if (!isKeptRow(i, grid.length, before, after)) {
      cells[i] = null;
      continue;
    }
    const month = postingMonth(grid[i][dateColumn]);
    if (month === null) return { error: MSG_DATE_FORMAT, row: i };
    cells[i] = month;
  }
  return cells;
}

// A posting date made of year, month and day as they stand, joined with
// hyphens (month 3 gives 2022-3-28).
export function composedDate(year: string, month: CellValue | undefined, day: CellValue | undefined): string {
  return `${year}-${cellText(month)}-${cellText(day)}`;
}

export const DEFAULT_DAY = '28';
