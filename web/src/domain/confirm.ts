import type { ClearingBalance } from './clearing';
import { findColumn, type ColumnObject } from './columns';
import { CODE_FIELD, fieldList, type PageKind } from './fields';
import { checkMapping } from './mapping_checks';
import { hasRepeatedCodes } from './repeated_codes';
import type { SheetGrid } from './sheet_grid';

export type ConfirmCheck =
  | { ok: false; messages: string[]; red: number[] }
  // The balance page asks about repeated codes before it derives its cells.
  | { ok: true; askRepeatedCodes: boolean };

// Only the balance page looks for repeated account codes on 确定.
const checksRepeatedCodes: Record<PageKind, boolean> = {
  balance: true,
  voucher: false,
  auxiliary: false,
  subsidiary: false,
};

// The checks of 确定 that come before the derived cells (deriveCells).
export function checkBeforeSending(
  page: PageKind,
  style: string,
  columns: readonly ColumnObject[],
  grid: SheetGrid,
  clearing: ClearingBalance,
): ConfirmCheck {
  const titles = columns.map((c) => c.title ?? '');
  const result = checkMapping(fieldList(page, style), titles);
  if (result.messages.length > 0) return { ok: false, ...result };
  if (!checksRepeatedCodes[page]) return { ok: true, askRepeatedCodes: false };
  const code = findColumn(columns, CODE_FIELD);
  return { ok: true, askRepeatedCodes: code >= 0 && hasRepeatedCodes(grid, columns[code].dataKey, clearing) };
}
