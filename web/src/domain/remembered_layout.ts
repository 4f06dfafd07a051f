import { CODE_FIELD } from './fields';
import type { ColumnObject } from './columns';
import type { MappingTemplate } from './mapping_template';
import { cellText, type SheetGrid } from './sheet_grid';

// Shown when a sheet opens with the mapping remembered for its layout.
export const REMEMBERED_LAYOUT_APPLIED = '已套用上次相同格式文件的设置';

// The mapping in a get_remembered_mapping reply: an object, or none.
export function rememberedFromReply(reply: unknown): MappingTemplate | null {
  return typeof reply === 'object' && reply !== null && !Array.isArray(reply) ? (reply as MappingTemplate) : null;
}

const CODE = /^[0-9]{4}/;

// A remembered 剔除后多少行 belongs to last month's export: it is found again
// from this sheet's end, as for a recognised sheet, from the column mapped
// to the account code and the last row of the head below the data start
// whose code begins with four digits. Null (the remembered count stays)
// when no column is mapped to the code or the head shows no such row.
export function rememberedTail(
  head: SheetGrid,
  columns: readonly ColumnObject[],
  beforeNum: number | null,
): { codeCell: number; lastInHead: number } | null {
  const code = columns.find((column) => column.title === CODE_FIELD);
  if (code === undefined) return null;
  for (let row = head.length - 1; row >= (beforeNum ?? 0); row--) {
    if (CODE.test(cellText(head[row][code.dataKey]))) return { codeCell: code.dataKey, lastInHead: row };
  }
  return null;
}

const TAIL_STEP = 5000;

/**
 * The last row of a sheet of `rowCount` rows whose code cell holds a code,
 * read backwards from the end in windows of `rows`; `known` (a code row
 * already seen) when none lies after it.
 */
export async function lastCodeRow(
  rows: (start: number, count: number) => Promise<SheetGrid>,
  rowCount: number,
  codeCell: number,
  known: number,
): Promise<number> {
  for (let end = rowCount; end > known + 1; end -= TAIL_STEP) {
    const start = Math.max(known + 1, end - TAIL_STEP);
    const window = await rows(start, end - start);
    for (let i = window.length - 1; i >= 0; i--) {
      if (CODE.test(cellText(window[i][codeCell]))) return start + i;
    }
  }
  return known;
}
