// The workflow page pre-selects the sheet type the back end guessed for each
// freshly listed sheet; the row is marked as suggested until the user
// changes its type or opens its mapping.
import type { ExcelData } from '@/bridge/records';
import { isSheetType } from './conversion_kinds';
import { rowKey } from './sheet_key';

export const SUGGESTED_MARK = '推荐';
export const SUGGESTED_HINT = '根据文件名、Sheet名称和表头推测的类型，请确认或改选';

/**
 * Gives each listed sheet without a type its suggested one, in the row and
 * in `chosen`; a type already chosen stays. Returns the keys pre-selected.
 */
export function preselectSuggestedTypes(files: ExcelData[], chosen: Record<string, string>): Set<string> {
  const preselected = new Set<string>();
  for (const row of files) {
    const key = rowKey(row);
    const suggested = row.suggested_type ?? '';
    if (row.reason || !isSheetType(suggested) || row.sheet_type !== '' || (chosen[key] ?? '') !== '') continue;
    row.sheet_type = suggested;
    chosen[key] = suggested;
    preselected.add(key);
  }
  return preselected;
}

/** True when the user chose a type: a suggestion left as it is was no work of theirs. */
export function userChoseTypes(chosen: Record<string, string>, suggested: ReadonlySet<string>): boolean {
  return Object.entries(chosen).some(([key, type]) => type !== '' && !suggested.has(key));
}
