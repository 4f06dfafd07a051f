import { defaultClearing, directionRows, type Borrowing, type ClearingBalance, type Direction } from './clearing';
import type { ColumnObject } from './columns';
import { directionMembers, directionsFromTemplate, type DirectionOverride, type DirectionPreset } from './direction_rules';
import type { PageKind } from './fields';

// What a mapping page holds that a template can save and restore.
export interface MappingState {
  columns: ColumnObject[];
  clearing: ClearingBalance;
  // The first-digit direction table (balance and auxiliary balance pages).
  directions: Direction[];
  // "启用自定义科目借贷方向".
  checkbox: boolean;
  // The direction preset and the overrides by code prefix (the same pages).
  preset: DirectionPreset;
  overrides: DirectionOverride[];
}

// A template as get_config returns it; members are checked before use, since
// the file may have been edited by hand.
export interface MappingTemplate {
  columns_name?: unknown;
  year?: unknown;
  account_num?: unknown;
  account_name?: unknown;
  before_num?: unknown;
  after_num?: unknown;
  column_name?: unknown;
  keywords?: unknown;
  borrow_direction?: unknown;
  checkbox?: unknown;
  // Saved only when not the defaults (templates saved before have neither).
  direction_preset?: unknown;
  direction_overrides?: unknown;
  // The 数据整理 steps (templates saved before steps have none).
  steps?: unknown;
}

type TakenParameter = keyof ClearingBalance;

interface TemplateUse {
  parameters: readonly TakenParameter[];
  directionsAndCheckbox: boolean;
}

// Which parts of a template each page takes over.
const templateUse: Record<PageKind, TemplateUse> = {
  balance: { parameters: ['before_num', 'after_num', 'column_name', 'keywords'], directionsAndCheckbox: true },
  voucher: { parameters: ['year', 'before_num', 'after_num', 'column_name', 'keywords'], directionsAndCheckbox: false },
  auxiliary: {
    parameters: ['account_num', 'account_name', 'before_num', 'after_num', 'column_name', 'keywords'],
    directionsAndCheckbox: true,
  },
  subsidiary: { parameters: ['year', 'before_num', 'after_num', 'column_name', 'keywords'], directionsAndCheckbox: false },
};

const numericParameters = new Set<TakenParameter>(['year', 'before_num', 'after_num']);

function isObject(value: unknown): value is Record<string, unknown> {
  return typeof value === 'object' && value !== null && !Array.isArray(value);
}

// The template in a get_config reply: [200, template]; anything else is none.
export function templateFromReply(reply: unknown): MappingTemplate | null {
  if (!Array.isArray(reply) || reply[0] !== 200 || !isObject(reply[1])) return null;
  return reply[1] as MappingTemplate;
}

function parameterFits(name: TakenParameter, value: unknown): boolean {
  if (numericParameters.has(name)) return value === null || (typeof value === 'number' && Number.isInteger(value));
  return typeof value === 'string';
}

// Applies a template instead of the header recognition: column fields by
// position, and the parameters (and directions and checkbox) the page keeps.
export function applyTemplate(page: PageKind, template: MappingTemplate, state: MappingState): MappingState {
  const use = templateUse[page];
  const saved = Array.isArray(template.columns_name) ? template.columns_name : [];
  const columns = state.columns.map((column, i) => {
    const entry: unknown = saved[i];
    if (!isObject(entry) || typeof entry.title !== 'string' || typeof entry.label !== 'string') return { ...column };
    return { ...column, title: entry.title, label: entry.label };
  });

  const clearing = { ...state.clearing };
  const record = template as Record<string, unknown>;
  for (const name of use.parameters) {
    const value = record[name];
    if (value !== undefined && parameterFits(name, value)) {
      (clearing as Record<string, unknown>)[name] = value;
    }
  }

  let directions = [...state.directions];
  let checkbox = state.checkbox;
  let { preset, overrides } = state;
  if (use.directionsAndCheckbox) {
    const savedDirections = Array.isArray(template.borrow_direction) ? template.borrow_direction : [];
    directions = directions.map((d, i) => (typeof savedDirections[i] === 'string' ? (savedDirections[i] as string) : d));
    if (typeof template.checkbox === 'boolean') checkbox = template.checkbox;
    ({ preset, overrides } = directionsFromTemplate(template));
  }
  return { columns, clearing, directions, checkbox, preset, overrides };
}

export interface SaveConfigArgs {
  fileName: string;
  sheetName: string;
  columns: ColumnObject[];
  clearing: ClearingBalance;
  borrowing: Borrowing[];
  checkbox: boolean;
  direction_preset?: DirectionPreset;
  direction_overrides?: DirectionOverride[];
}

// The journal and detail pages save two fixed direction rules and no checkbox.
const LEDGER_BORROWING: readonly Direction[] = ['借', '贷'];

export function saveConfigArgs(page: PageKind, filePath: string, sheetType: string, state: MappingState): SaveConfigArgs {
  const own = templateUse[page].directionsAndCheckbox;
  return {
    fileName: filePath,
    sheetName: sheetType,
    columns: state.columns,
    clearing: state.clearing,
    borrowing: directionRows(own ? state.directions : LEDGER_BORROWING),
    checkbox: own ? state.checkbox : false,
    ...(own ? directionMembers(state.preset, state.overrides) : {}),
  };
}

// "恢复默认设置": default parameters; the balance pages also clear the
// checkbox. Column fields, the direction table, the preset and the
// overrides stay.
export function restoreDefaults(page: PageKind, state: MappingState): MappingState {
  return {
    ...state,
    clearing: defaultClearing(),
    checkbox: templateUse[page].directionsAndCheckbox ? false : state.checkbox,
  };
}
