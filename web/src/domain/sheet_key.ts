// The workflow page lists a workbook once per sheet holding data, so what the
// pages remember about a row (its chosen sheet type, its confirmed mapping)
// is keyed by the file path and the sheet name together.
import type { ExcelData } from '@/bridge/records';

/** The key of one listed sheet; a JSON pair, so no path or sheet name can make two keys meet. */
export function sheetKey(path: string, sheet: string): string {
  return JSON.stringify([path, sheet]);
}

export function rowKey(row: Pick<ExcelData, 'file_path' | 'sheet_name'>): string {
  return sheetKey(row.file_path, row.sheet_name);
}

/** The path and sheet of a key; a text that is no key reads as a path alone. */
export function splitSheetKey(key: string): { path: string; sheet: string } {
  try {
    const value: unknown = JSON.parse(key);
    if (Array.isArray(value) && value.length === 2 && value.every((part) => typeof part === 'string')) {
      return { path: value[0] as string, sheet: value[1] as string };
    }
  } catch {
    // not a key
  }
  return { path: key, sheet: '' };
}

const fileName = (path: string) => path.split(/[\\/]/).pop() ?? path;

/**
 * How a message names a listed sheet: its file name, and the sheet as well
 * when the workbook is listed with more than one sheet.
 */
export function sheetLabel(key: string, fileTable: readonly ExcelData[]): string {
  const { path, sheet } = splitSheetKey(key);
  const rows = fileTable.filter((row) => row.file_path === path).length;
  return rows > 1 ? `${fileName(path)}（${sheet}）` : fileName(path);
}
