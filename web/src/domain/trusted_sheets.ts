// The workflow page's side of trust_sheet: which listed sheets to ask about,
// what a verdict changes, and which sheets generation then takes. Whether a
// mapping may be trusted unseen is the back end's rule (the one `tabrivo
// convert` applies to "auto"); the page only records the verdicts.
import type { ExcelData, SheetTrusted } from '@/bridge/records';
import { withTrusted, type ConfirmedMappings, type ConfirmedMapping } from './confirmed_mappings';
import { isSheetType } from './conversion_kinds';
import { rowKey, sheetKey } from './sheet_key';

/** Readable rows with a sheet type and neither a confirmed nor a trusted mapping for it. */
export function sheetsToTrust(files: readonly ExcelData[], mapped: ConfirmedMappings): ExcelData[] {
  return files.filter((row) => !row.reason && isSheetType(row.sheet_type) && mapped[rowKey(row)]?.type !== row.sheet_type);
}

/**
 * What a verdict changes: a trusted sheet counts as mapped (unless the user
 * confirmed it meanwhile), an unsure one keeps on its row what is unsure. A
 * verdict for a type the row no longer has changes nothing.
 */
export function afterVerdict(
  files: ExcelData[],
  mapped: ConfirmedMappings,
  requestId: string | null,
  verdict: SheetTrusted,
): Record<string, ConfirmedMapping> {
  const key = sheetKey(verdict.path, verdict.sheet);
  const row = files.find((file) => rowKey(file) === key);
  if (row === undefined || row.sheet_type !== verdict.sheetType) return { ...mapped };
  if (verdict.trust === 'unsure') row.unsure = verdict.unsure;
  if (verdict.trust !== 'remembered' && verdict.trust !== 'recognised') {
    // Nothing of this look is cleaned: a trust it may have announced before does not hold.
    return Object.fromEntries(Object.entries(mapped).filter(([, mapping]) => mapping.trust === undefined || mapping.requestId !== requestId));
  }
  if (requestId === null) return { ...mapped };
  if (mapped[key]?.type === verdict.sheetType && mapped[key]?.trust === undefined) return { ...mapped };
  row.unsure = undefined;
  return withTrusted(mapped, key, verdict.sheetType, requestId, verdict.trust);
}

/**
 * The types generation takes: those the user chose, and the untouched
 * suggestions whose sheets were trusted — a sheet the user never looked at
 * is converted only when the program is sure of it.
 */
export function generationTypes(
  chosen: Readonly<Record<string, string>>,
  byUser: Readonly<Record<string, string>>,
  mapped: ConfirmedMappings,
): Record<string, string> {
  const types = { ...byUser };
  for (const [key, type] of Object.entries(chosen)) {
    if (mapped[key]?.type === type && mapped[key]?.trust !== undefined) types[key] = type;
  }
  return types;
}

const fileName = (path: string) => path.split(/[\\/]/).pop() ?? path;

/** One line per typed sheet still to be set that trust_sheet found unsure of, naming the file, sheet and what is unsure. */
export function unsureLines(files: readonly ExcelData[], mapped: ConfirmedMappings): string[] {
  return files
    .filter((row) => isSheetType(row.sheet_type) && (row.unsure?.length ?? 0) > 0 && mapped[rowKey(row)]?.type !== row.sheet_type)
    .map((row) => `${fileName(row.file_path)}（${row.sheet_name}，${row.sheet_type}）：${(row.unsure ?? []).join('；')}`);
}

export const UNSURE_PREFIX = '以下文件有无法自动确定的设置，请打开“设置对应关系”确认：';
