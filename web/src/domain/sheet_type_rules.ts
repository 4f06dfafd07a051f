// What the workflow page does when the user gives a file a sheet type: warn
// when the file's path names another type, and drop the file's cleaned table
// when its type changes.
import type { SheetType } from './conversion_kinds';
import { isSheetType } from './conversion_kinds';

// Words in a path that suggest the file is of another type than the one chosen.
const WORDS_OF_OTHER_TYPES: Record<SheetType, readonly string[]> = {
  科目余额表: ['序时账', '辅助科目'],
  序时账: ['科目余额表', '辅助科目余额', '明细账'],
  辅助科目余额表: ['序时账', '明细账'],
  辅助明细账: ['序时账', '科目余额表'],
};

/** True when the whole path (folders included) contains a word of another type. */
export function pathSuggestsOtherType(filePath: string, chosenType: string): boolean {
  if (!isSheetType(chosenType)) return false;
  return WORDS_OF_OTHER_TYPES[chosenType].some((word) => filePath.includes(word));
}

export interface SheetTypeChange {
  /** Show "请确定是否正确选择类型". */
  warnPath: boolean;
  /** Show "类型改变，请重新设置对应关系". */
  announceChange: boolean;
  /** The former type whose cleaned table clear_readed_excel_file drops, or null. */
  clearFormerType: string | null;
}

/**
 * The consequences of setting `newType` ("" when cleared) on the file at
 * `filePath`, whose type last recorded is `formerType` (undefined or "" when none).
 */
export function sheetTypeChange(filePath: string, newType: string, formerType: string | undefined): SheetTypeChange {
  const changed = formerType !== undefined && formerType !== '' && formerType !== newType;
  return {
    warnPath: newType !== '' && pathSuggestsOtherType(filePath, newType),
    announceChange: changed && newType !== '',
    clearFormerType: changed ? formerType : null,
  };
}
