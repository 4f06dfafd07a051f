import { rowCounts, type ClearingBalance } from './clearing';
import { CODE_FIELD } from './fields';
import { isKeptRow } from './kept_rows';
import type { CellValue, SheetGrid } from './sheet_grid';

// Cells compare as JSON values: the number 1001 and the text "1001" differ,
// two empty cells are equal.
function valueKey(value: CellValue | undefined): string {
  if (value === null || value === undefined) return 'null';
  return `${typeof value}:${String(value)}`;
}

function keywordList(clearing: Pick<ClearingBalance, 'column_name' | 'keywords'>): string[] | null {
  if (clearing.column_name !== CODE_FIELD || clearing.keywords === '') return null;
  return clearing.keywords.split('#');
}

// Whether the balance page must ask about repeated account codes: some kept
// row not dropped by the code keywords shares its code cell with another kept row.
export function hasRepeatedCodes(
  grid: SheetGrid,
  codeColumn: number,
  clearing: Pick<ClearingBalance, 'before_num' | 'after_num' | 'column_name' | 'keywords'>,
): boolean {
  if (codeColumn < 0) return false;
  const { before, after } = rowCounts(clearing);
  const keywords = keywordList(clearing);
  const counts = new Map<string, number>();
  const lookedAt: string[] = [];
  for (let i = 0; i < grid.length; i++) {
    if (!isKeptRow(i, grid.length, before, after)) continue;
    const cell = grid[i][codeColumn];
    const key = valueKey(cell);
    counts.set(key, (counts.get(key) ?? 0) + 1);
    // The back end drops a row whose code holds a keyword; it still counts as
    // another row for the comparison.
    const dropped = keywords !== null && typeof cell === 'string' && keywords.some((k) => cell.includes(k));
    if (!dropped) lookedAt.push(key);
  }
  return lookedAt.some((key) => (counts.get(key) ?? 0) > 1);
}
