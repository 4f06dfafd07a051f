// The workflow page pre-selects the sheet type the back end guessed for each
// freshly listed sheet. A row keeps its `suggested_type` only while its type
// is that untouched suggestion; changing the type or opening the mapping
// clears it. The row records travel with the page's query, so the mark
// survives a visit to another file's mapping page.
import type { ExcelData } from '@/bridge/records';
import { isSheetType } from './conversion_kinds';
import { rowKey } from './sheet_key';

export const SUGGESTED_MARK = '推荐';
export const SUGGESTED_HINT = '根据文件名、Sheet名称和表头推测的类型，请确认或改选';

/** The row shows a type the user has not looked at yet. */
export function isUntouchedSuggestion(row: ExcelData): boolean {
  const suggested = row.suggested_type ?? '';
  return suggested !== '' && row.sheet_type === suggested;
}

/**
 * Gives each listed sheet without a type its suggested one, in the row and
 * in `chosen`; a type already chosen stays, and such a row's suggestion is
 * dropped.
 */
export function preselectSuggestedTypes(files: ExcelData[], chosen: Record<string, string>): void {
  for (const row of files) {
    const key = rowKey(row);
    const suggested = row.suggested_type ?? '';
    if (row.reason || !isSheetType(suggested) || row.sheet_type !== '' || (chosen[key] ?? '') !== '') {
      row.suggested_type = '';
      continue;
    }
    row.sheet_type = suggested;
    chosen[key] = suggested;
  }
}

/** The keys of the rows whose type is an untouched suggestion. */
export function untouchedSuggestions(files: readonly ExcelData[]): Set<string> {
  return new Set(files.filter(isUntouchedSuggestion).map(rowKey));
}

/**
 * The types the user stands behind: untouched suggestions are left out, so
 * a file the user never looked at neither blocks a generation nor makes
 * "返回" ask.
 */
export function typesChosenByUser(chosen: Record<string, string>, untouched: ReadonlySet<string>): Record<string, string> {
  return Object.fromEntries(Object.entries(chosen).filter(([key]) => !untouched.has(key)));
}
