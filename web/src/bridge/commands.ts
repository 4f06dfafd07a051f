// Every back-end command with its argument object and its reply. `invoke`
// is typed by this map, so a misspelled name or argument key fails vue-tsc.
import type {
  Borrowing,
  ClearingBalance,
  ColumnsObject,
  CommandReply,
  ExcelData,
  MappedColumn,
  MappingCheck,
  MappingTemplate,
  SheetGrid,
  SheetRecognition,
  SheetRows,
  StepPreviewReply,
  StyleSuggestion,
  DirectionPreviewReply,
} from './records';

/**
 * Who asks for a read or a cleaning: its events echo `requestId` (see
 * Tagged in events.ts), and a `conversion` that is no longer the current
 * one (get_conversion) makes the call do nothing. Both are optional.
 */
export interface CallIdentity {
  requestId?: string;
  conversion?: number;
}

interface CleaningArgs extends CallIdentity {
  data: SheetGrid;
  columns: ColumnsObject[];
  clearing: ClearingBalance;
  selectType: string;
}

/** A kept sheet's mapping as the page sends it on 确定: no grid, only the choices. */
interface MappingArgs {
  handle: string;
  sheetType: string;
  balanceStyle: string;
  columns: MappedColumn[];
  clearing: ClearingBalance;
  /** The balance page's direction table by first digit (9 entries). */
  borrowing: Borrowing[];
  checkbox: boolean;
  /** The direction preset, when not the first-digit table. */
  direction_preset?: string;
  /** Overrides by account-code prefix (longest wins), when there are any. */
  direction_overrides?: { prefix: string; direction: string }[];
  /** The 数据整理 steps, as a job file's mapping holds them (the back end reads them). */
  steps?: unknown[];
}

type NoArgs = Record<string, never>;

export interface Commands {
  get_file_info: { args: { folderPath: string }; reply: CommandReply<ExcelData[]> };
  /** The balance style the folder's balance headers show (read within limits). */
  suggest_balance_style: { args: { folderPath: string }; reply: StyleSuggestion };
  read_excel_file: { args: { path: string; sheet: string; sheetType: string } & CallIdentity; reply: null };
  /** Reads the sheet into the back end's cache; answers with sheet_opened, sheet_progress or read_excel_error. */
  open_sheet: { args: { path: string; sheet: string; sheetType: string } & CallIdentity; reply: null };
  /** A window of a kept sheet's rows (at most 5000). */
  get_sheet_rows: { args: { handle: string; first: number; count: number }; reply: SheetRows };
  /** Drops a kept sheet; releasing twice is harmless. */
  release_sheet: { args: { handle: string }; reply: null };
  /** A window of a kept sheet's rows (at most 5000) after the steps. */
  preview_steps: {
    args: Omit<MappingArgs, 'borrowing' | 'checkbox'> & { steps: unknown[]; first: number; count: number };
    reply: StepPreviewReply;
  };
  /** Proposes a field per column, the rows to drop, keywords and year for a kept sheet. */
  recognize_sheet: { args: { handle: string; sheetType: string; style: string }; reply: SheetRecognition };
  /** The direction each account of the kept rows gets on 确定, and where it comes from. */
  preview_directions: { args: MappingArgs; reply: DirectionPreviewReply };
  /** The checks of 确定 on a kept sheet, before anything is derived. */
  check_mapping: { args: MappingArgs; reply: MappingCheck };
  /** Derives the cells and cleans a kept sheet; answers with the sheet type's cleaning outcome event. */
  /**
   * Reads a listed sheet nobody opened and, when its mapping is remembered or
   * recognised with certainty, cleans it as confirm_mapping would; answers
   * with sheet_trusted, then the sheet type's cleaning outcome event.
   */
  trust_sheet: { args: { path: string; sheet: string; sheetType: string; balanceStyle: string } & CallIdentity; reply: null };
  confirm_mapping: { args: MappingArgs & { filePath: string } & CallIdentity; reply: null };
  cleaning_balance: { args: CleaningArgs; reply: null };
  // "sheet": the sheet the table comes from; two sheets of one workbook are two sources.
  cleaning_chronological: { args: CleaningArgs & { filePath: string; sheet?: string }; reply: null };
  cleaning_auxiliary: { args: CleaningArgs & { filePath: string; sheet?: string }; reply: null };
  cleaning_subsidiary: { args: CleaningArgs & { filePath: string; sheet?: string }; reply: null };
  get_config: {
    args: { filePath: string; sheet?: string; sheetType: string };
    reply: [code: 200, template: MappingTemplate] | [code: 201, template: null];
  };
  /** The mapping remembered for the layout of a kept sheet (no "year"), or null. */
  get_remembered_mapping: {
    args: { handle: string; sheetType: string; balanceStyle: string };
    reply: MappingTemplate | null;
  };
  save_config: {
    args: {
      fileName: string;
      /** The sheet type (the name is historical). */
      sheetName: string;
      /** The sheet name; without it the template is the path's alone. */
      sheet?: string;
      columns: ColumnsObject[];
      clearing: ClearingBalance;
      borrowing: Borrowing[];
      checkbox: boolean;
      direction_preset?: string;
      direction_overrides?: { prefix: string; direction: string }[];
      steps?: unknown[];
    };
    reply: null;
  };
  save_excel_file: { args: { selectType: string; filePath: string }; reply: null };
  /** The numbered output files ("{stem}-{n}.xlsx") already beside this save path. */
  list_output_files: { args: { filePath: string }; reply: string[] };
  /** Shows a file the last generation runs wrote (folder: its folder); other paths are refused. */
  open_output: { args: { path: string; folder: boolean }; reply: null };
  clear_data: { args: NoArgs; reply: null };
  clear_readed_excel_file: { args: { path: string; sheet?: string; old: string }; reply: null };
  /** The current conversion's identity; clear_data and get_file_info start a new one. */
  get_conversion: { args: NoArgs; reply: number };
  open_file: { args: NoArgs; reply: null };
  /** 200: a different version is published; 201: same or no answer; 500: unreadable answer. */
  request_version: { args: NoArgs; reply: number };
  /** What the pages remember for the user between runs (the data folder's preferences.json). */
  get_preferences: { args: NoArgs; reply: { statementsAgreed: boolean; lastFolder: string } };
  /** Members left out stay as they are. */
  save_preferences: { args: { statementsAgreed?: boolean; lastFolder?: string }; reply: null };
  /** The pages the program links to; "" where the build names none (no link is shown). */
  get_web_addresses: { args: NoArgs; reply: { download: string; videoTutorial: string } };
}

export type CommandName = keyof Commands;
