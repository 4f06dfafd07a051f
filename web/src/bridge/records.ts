// The JSON records that travel between the pages and the back end, in the
// shapes the command table reads and writes.

/** A sheet as the reader delivers it: rows of equal length. */
export type CellValue = number | string | boolean | null;
export type SheetGrid = CellValue[][];

/**
 * One listed workbook; `sheet_type` is "" until the workflow page sets it.
 * A file the scan could not open has no sheet and carries the `reason`.
 */
export interface ExcelData {
  file_path: string;
  sheet_name: string;
  sheet_type: string;
  /** The type the back end guesses from the names and the head, "" when unsure. */
  suggested_type?: string;
  reason?: string;
  /** What the user must look at on the mapping page before this sheet can be used (trust_sheet's verdict). */
  unsure?: string[];
}

/** [code, data, message]: 200 with data, or 201 with the message to show. */
export type CommandReply<Data> = [code: number, data: Data, message: string];

/** One grid column's mapping as a mapping page sends it. */
export interface ColumnsObject {
  background: string;
  dataKey: number;
  title: string;
  label: string;
  width: number;
  padding?: unknown;
  repeat?: unknown;
}

/** The parameters of a mapping page's "参数设置" panel. */
export interface ClearingBalance {
  year: number | null;
  account_num: string;
  account_name: string;
  before_num: number | null;
  after_num: number | null;
  column_name: string;
  keywords: string;
}

/** One row of the balance page's first-digit direction table. */
export interface Borrowing {
  first_num: string;
  borrowing: string;
}

/** A saved mapping template as get_config hands it back: the column fields by
 * position, the seven parameters, the directions and the checkbox. */
export interface MappingTemplate extends ClearingBalance {
  columns_name: { title: string; label: string }[];
  borrow_direction: string[];
  checkbox: boolean;
  /** Only when not the first-digit table: "enterprise" or "smallEnterprise". */
  direction_preset?: string;
  /** Only when there are any. */
  direction_overrides?: { prefix: string; direction: string }[];
}

/** One row that shows a check's finding; `row` 0 when it concerns no single row. */
export interface CheckExample {
  file: string;
  sheet: string;
  row: number;
  code: string;
  amounts: string;
}

/** not_checked: the check had nothing to compare; its finding says why. It is no pass. */
export type CheckStatus = 'pass' | 'warning' | 'fail' | 'not_checked';

/** One check of a conversion, as the run record and the report show it. */
export interface CheckRecord {
  id: string;
  status: CheckStatus;
  title: string;
  finding: string;
  /** How many cases were found; at most 20 are in `examples`. */
  cases: number;
  examples: CheckExample[];
}

/** What one rule removed from a source sheet. */
export interface RemovedRowsRecord {
  rule: string;
  count: number;
  first_rows: number[];
  amounts: { debit: number; credit: number };
}

/** The row accounting of one source sheet. */
export interface RowAccountRecord {
  file: string;
  sheet: string;
  sheet_type: string;
  rows_in_sheet: number;
  removed: RemovedRowsRecord[];
  rows_written: number;
  read: { debit: number; credit: number };
  written: { debit: number; credit: number };
  total_row: { debit: number; credit: number; row: number } | null;
  /**
   * The period the sheet states (the title cell, sheet name or file name it was read from, the sheet row
   * of a title cell, else 0, and which of the three), or null.
   */
  period: { text: string; row: number; origin?: 'title' | 'sheet_name' | 'file_name' } | null;
}

/** The generation_checks event: sent after the files are written, before the finish. */
export interface GenerationChecks {
  title: string;
  counts: { passed: number; warnings: number; failed: number; not_checked: number };
  checks: CheckRecord[];
  rows: RowAccountRecord[];
  /** Paths of the output files written. */
  outputs: string[];
  /** Path of "{stem}-检查报告.html", or null when it could not be written. */
  report: string | null;
  report_error: string | null;
  /** Path of "{stem}-manifest.json", the run record (absent from runs that keep their own). */
  record?: string | null;
  record_error?: string | null;
}

/**
 * A sheet kept by the back end (open_sheet): its handle, the rows read so
 * far, the column count every row is padded to, whether the read has ended,
 * and the first rows (at most 500).
 */
/**
 * trust_sheet's verdict on a sheet nobody opened: its mapping is remembered
 * or recognised with certainty (its cleaning follows), unsure (what to look
 * at), or none (the sheet was opened on its page meanwhile).
 */
export interface SheetTrusted {
  path: string;
  sheet: string;
  sheetType: string;
  trust: 'remembered' | 'recognised' | 'unsure' | 'none';
  unsure: string[];
}

export interface SheetOpened {
  handle: string;
  columns: number;
  rows: number;
  complete: boolean;
  head: SheetGrid;
}

/** How far the read of a kept sheet has come; the last one has complete: true. */
export interface SheetProgress {
  handle: string;
  rows: number;
  columns: number;
  complete: boolean;
}

/** A window of a kept sheet's rows (get_sheet_rows): rows first .. first+rows.length-1. */
export interface SheetRows {
  first: number;
  rows: SheetGrid;
  rowsRead: number;
  complete: boolean;
}

/**
 * A window of a kept sheet's rows after the page's 数据整理 steps
 * (preview_steps): row i is sheet row first+i, its cells then the added
 * fields' cells, `dropped[i]` when a step removes it; or the message of a
 * step the sheet refuses.
 */
export type StepPreviewReply =
  | {
      first: number;
      rowsRead: number;
      complete: boolean;
      rows: SheetGrid;
      rowNumbers: number[];
      dropped: boolean[];
      /** Rows the keyword filter removes, by the cleaning's own rule (not those a step drops already). */
      filtered?: boolean[];
      addedFields: string[];
    }
  | { first: number; rowsRead: number; complete: boolean; error: string };

/**
 * Where an account's direction comes from: the sheet's 借贷方向 column, the
 * preset, a prefix override, the balance cleaning's rule for contra accounts
 * by name (累计折旧, 进项税额 …), or nowhere.
 */
export type DirectionSource = 'column' | 'preset' | 'prefix' | 'name' | 'none';

/**
 * preview_directions: each account code of the kept rows once, in sheet
 * order (at most 2,000; `total` counts them all), or the message of a
 * mapping the sheet refuses.
 */
export type DirectionPreviewReply =
  | {
      total: number;
      fromColumn: boolean;
      accounts: { code: string; name: string; direction: string; source: DirectionSource }[];
    }
  | { error: string };

/** What check_mapping answers: what to show and mark, or whether to ask about repeated codes. */
export type MappingCheck =
  // highlightCheckbox: the refusal is about the direction table's checkbox.
  | { ok: false; messages: string[]; red: number[]; highlightCheckbox?: boolean }
  | { ok: true; askRepeatedCodes: boolean; askFillDown?: { rows: number; columns: number[]; text: string } };

/** A column's mapping as check_mapping and confirm_mapping take it. */
export interface MappedColumn {
  dataKey: number;
  title: string;
  label: string;
}

/** recognize_sheet's proposal for one column (index = dataKey). */
export interface RecognizedColumn {
  field: string;
  label: string;
  confidence: number;
  /** Below the engine's threshold, or a close runner-up exists. */
  unsure: boolean;
  /** A short reason, shown in the column's tooltip. */
  why: string;
}

/** What recognize_sheet proposes for a kept sheet; null leaves the page's value. */
export interface SheetRecognition {
  columns: RecognizedColumn[];
  headerRows: number[];
  before_num: number | null;
  /** null while the read is still going (see complete). */
  after_num: number | null;
  keywords: string;
  column_name: string | null;
  year: number | null;
  /** false: ask again once the read is complete, for after_num. */
  complete: boolean;
  messages: { kind: 'info' | 'error'; text: string }[];
  /** The 数据整理 steps proposed, in the order they apply (step: as check_mapping's mapping.steps takes it). */
  steps?: ProposedStep[];
  /** The balance style the sheet reads as, when not the one asked for. */
  balanceStyle?: string | null;
  /** Required fields neither a column nor a proposed step gives. */
  missing?: string[];
  /** A header and no data rows. */
  headerOnly?: boolean;
  /**
   * A balance without a 方向 column: the direction preset its chart of
   * accounts needs (sure: accounts of one chart only were found); null
   * where the sheet gives its directions or the chart does not matter.
   */
  directionPreset?: { preset: string; title: string; sure: boolean; why: string } | null;
}

/** One step recognize_sheet proposes. */
export interface ProposedStep {
  step: Record<string, unknown> & { op: string };
  confidence: number;
  unsure: boolean;
  /** Why it is proposed, in Chinese (a dropRows step says how many rows it drops). */
  why: string;
  /** Rows a row filter drops among those looked at; 0 for other steps. */
  rows: number;
}

/** suggest_balance_style's guess: style "" when the folder's balances show none. */
export interface StyleSuggestion {
  style: string;
  /** The file the guess came from. */
  file: string;
  why: string;
}
