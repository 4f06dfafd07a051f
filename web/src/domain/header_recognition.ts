import type { ClearingBalance } from './clearing';
import type { ColumnObject } from './columns';
import { CODE_FIELD, NOT_APPLICABLE, OTHER_LABEL, REQUIRED_LABEL, fieldList, type FieldOption, type PageKind } from './fields';
import { DEBIT_TURNOVER, recognitionProfiles, type PageMessage, type RecognitionProfile, type TextRule } from './recognition_profiles';
import { cellText, type CellValue, type SheetGrid, type SheetRow } from './sheet_grid';

export type { PageMessage } from './recognition_profiles';

export interface RecognitionResult {
  columns: ColumnObject[];
  // Parameters the recognition sets; the others stay as they were.
  changes: Partial<Pick<ClearingBalance, 'year' | 'before_num' | 'after_num'>>;
  // Messages to show, in order.
  messages: PageMessage[];
  headerRow: number | null;
  // The sheet goes on past the recognised head: its last code row (which
  // sets after_num) is to be found from the end with lastCodeRow.
  tail: { codeCell: number; lastInHead: number } | null;
}

export function findHeaderRow(grid: SheetGrid, profile: RecognitionProfile): number | null {
  const words = profile.headerWords;
  const index = grid.findIndex((row) => {
    if (profile.headerInJoinedRow) {
      const joined = row.map(cellText).join(',');
      return words.every((w) => joined.includes(w));
    }
    return words.every((w) => row.some((cell) => typeof cell === 'string' && cell.includes(w)));
  });
  if (index >= 0) return index;
  return profile.headerInJoinedRow && grid.length > 0 ? 0 : null;
}

function ruleApplies(rule: TextRule, text: string): boolean {
  if (rule.anyOf && !rule.anyOf.some((w) => text.includes(w))) return false;
  if (rule.allOf && !rule.allOf.every((w) => text.includes(w))) return false;
  return true;
}

// Lengthens the prefix of the header text until it singles out one field.
function matchByPrefix(text: string, available: readonly FieldOption[], profile: RecognitionProfile): FieldOption {
  const chars = Array.from(text);
  for (let k = 1; k <= chars.length; k++) {
    const prefix = chars.slice(0, k).join('');
    const candidates = available.filter((f) => f.value.includes(prefix));
    if (candidates.length === 0) return available[0];
    if (candidates.length === 1 || k === chars.length) return candidates[0];
    if (profile.debitPrefixWords.some((w) => prefix.includes(w))) {
      return { value: DEBIT_TURNOVER, label: REQUIRED_LABEL };
    }
  }
  return available[0];
}

// The whole number a text begins with (the year of a date such as 2023-01-05).
function leadingNumber(value: CellValue | undefined): number | null {
  const match = /^\s*([0-9]+)/.exec(cellText(value));
  return match ? Number(match[1]) : null;
}

const FOUR_DIGITS = /^[0-9]{4}/;

const isCodeRow = (row: SheetRow, codeCell: number) => FOUR_DIGITS.test(cellText(row[codeCell]));

// The kept rows run from the first to the last row below the header whose
// account code begins with four digits; `last` is the last such row of `grid`.
function codeRowRange(grid: SheetGrid, codeCell: number, headerRow: number | null): { first: number; last: number } | null {
  const start = headerRow === null ? 0 : headerRow + 1;
  let first = -1;
  for (let i = start; i < grid.length; i++) {
    if (isCodeRow(grid[i], codeCell)) {
      first = i;
      break;
    }
  }
  if (first < 0) return null;
  let last = first;
  for (let i = grid.length - 1; i > first; i--) {
    if (isCodeRow(grid[i], codeCell)) {
      last = i;
      break;
    }
  }
  return { first, last };
}

/** Rows start .. start+count-1 of the sheet (fewer at its end). */
export type RowSource = (start: number, count: number) => Promise<SheetGrid>;

const TAIL_STEP = 5000;

/**
 * The last row of a sheet of `rowCount` rows whose code cell holds a code,
 * read backwards from the end in windows; `known` (a code row already seen)
 * when none lies after it. For a sheet longer than the head it was recognised on.
 */
export async function lastCodeRow(rows: RowSource, rowCount: number, codeCell: number, known: number): Promise<number> {
  for (let end = rowCount; end > known + 1; end -= TAIL_STEP) {
    const start = Math.max(known + 1, end - TAIL_STEP);
    const window = await rows(start, end - start);
    for (let i = window.length - 1; i >= 0; i--) {
      if (isCodeRow(window[i], codeCell)) return start + i;
    }
  }
  return known;
}

// Proposes a field for each column from the sheet's header row, and the
// kept-row range from the account codes. `columns` are the page's fresh
// column objects; columns the walk does not reach keep their titles. `grid`
// is the head of a sheet of `sheetRows` rows: when the sheet goes on past it,
// the rows dropped at the end are left to the caller (see `tail`).
export function recognizeHeader(
  page: PageKind,
  style: string,
  grid: SheetGrid,
  columns: readonly ColumnObject[],
  sheetRows = grid.length,
): RecognitionResult {
  const profile = recognitionProfiles[page];
  const result: RecognitionResult = {
    columns: columns.map((c) => ({ ...c })),
    changes: {},
    messages: [],
    headerRow: findHeaderRow(grid, profile),
    tail: null,
  };
  const headerRow = result.headerRow;
  if (headerRow !== null && !walkHeader(grid, headerRow, fieldList(page, style), profile, result)) {
    result.messages.push(profile.walkFailure);
  }

  const code = result.columns.find((c) => c.title === CODE_FIELD);
  if (code) {
    const range = codeRowRange(grid, code.dataKey, headerRow);
    if (range && sheetRows > grid.length) {
      result.changes.before_num = range.first;
      result.tail = { codeCell: code.dataKey, lastInHead: range.last };
    } else if (range) {
      result.changes.before_num = range.first;
      result.changes.after_num = grid.length - 1 - range.last;
    } else if (profile.noCodeRowsMessage) {
      result.messages.push(profile.noCodeRowsMessage);
    }
  }
  return result;
}

// The left-to-right walk over the header row; false when it had to stop.
function walkHeader(
  grid: SheetGrid,
  headerRow: number,
  fields: readonly FieldOption[],
  profile: RecognitionProfile,
  result: RecognitionResult,
): boolean {
  const row = grid[headerRow];
  let available = fields.slice();
  let last: string | null = null;
  const assign = (position: number, field: string, label: string) => {
    const column = result.columns[position];
    column.title = field;
    column.label = label;
    last = field;
    // 不适用 may stand on any number of columns, so it stays on offer.
    available = available.filter((f) => f.value !== field || f.value === NOT_APPLICABLE);
  };

  const width = Math.min(row.length, result.columns.length);
  for (let position = 0; position < width; position++) {
    const cell = row[position];
    const partner = last === null ? undefined : profile.pairs.get(last);
    if (partner !== undefined) {
      assign(position, partner, REQUIRED_LABEL);
      continue;
    }
    if (cell === null) return false;
    if (typeof cell !== 'string' || cell === '') continue;

    const rule = profile.textRules.find((r) => ruleApplies(r, cell));
    if (!rule) {
      const field = available.length > 0 ? matchByPrefix(cell, available, profile) : { value: NOT_APPLICABLE, label: OTHER_LABEL };
      assign(position, field.value, field.label);
      continue;
    }
    if (rule.assign === 'cell text') assign(position, cell, cell);
    else assign(position, rule.assign.field, rule.assign.label);
    if (rule.setsYear) {
      if (headerRow + 2 >= grid.length) return false;
      const year = leadingNumber(grid[headerRow + 2][position]);
      if (year !== null) result.changes.year = year;
    }
  }
  // A debit column at the end has no credit partner in the sheet.
  return !(profile.pairAtEndFails && last !== null && profile.pairs.has(last));
}
