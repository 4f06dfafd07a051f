import type { ClearingBalance, Direction } from './clearing';
import { appendedColumn, type ColumnObject } from './columns';
import { MSG_DETAIL_NO_DATE, MSG_JOURNAL_NO_DATE, MSG_NO_DIRECTION } from './messages';
import { CODE_FIELD, OPTIONAL_LABEL, REQUIRED_LABEL, type FieldLabel, type PageKind } from './fields';
import { DEFAULT_DAY, composedDate, monthCells, yearText } from './posting_date';
import { cellText, type CellValue, type SheetGrid } from './sheet_grid';

export const DEFAULT_VOUCHER_TYPE = '记账凭证';

export interface DerivationInput {
  columns: readonly ColumnObject[];
  grid: SheetGrid;
  clearing: ClearingBalance;
  // The balance page's first-digit direction table and its checkbox.
  directions?: readonly Direction[];
  checkbox?: boolean;
}

export type DerivationResult =
  | { ok: true; columns: ColumnObject[]; grid: SheetGrid }
  | { ok: false; error: string; highlightCheckbox: boolean };

interface NewColumn {
  title: string;
  label: FieldLabel;
  cells: (row: number) => CellValue;
}

type StepResult = NewColumn[] | { error: string; highlightCheckbox?: boolean };

interface StepContext {
  input: DerivationInput;
  // Grid cell index of the first column with this title, or -1.
  cellIndex(title: string): number;
}

type Step = (ctx: StepContext) => StepResult;

const directionStep: Step = ({ input, cellIndex }) => {
  if (cellIndex('借贷方向') >= 0) return [];
  if (!input.checkbox) return { error: MSG_NO_DIRECTION, highlightCheckbox: true };
  const code = cellIndex(CODE_FIELD);
  const directions = input.directions ?? [];
  return [{
    title: '借贷方向',
    label: REQUIRED_LABEL,
    cells: (row) => {
      const text = code >= 0 ? cellText(input.grid[row][code]) : '';
      const digit = text.charCodeAt(0) - 48;
      return digit >= 1 && digit <= 9 ? (directions[digit - 1] ?? '') : '';
    },
  }];
};

function dateStep(missingDateMessage: string): Step {
  return ({ input, cellIndex }) => {
    const { grid, clearing } = input;
    const date = cellIndex('记账时间');
    const year = cellIndex('会计年');
    const month = cellIndex('会计月');
    const day = cellIndex('会计日');
    const parameterYear = yearText(clearing.year);
    const added: NewColumn[] = [];
    const addParameterYear = () => added.push({ title: '会计年', label: OPTIONAL_LABEL, cells: () => parameterYear });

    if (date >= 0) {
      if (year < 0) addParameterYear();
      if (month < 0) {
        const months = monthCells(grid, date, clearing);
        if (!Array.isArray(months)) return { error: months.error };
        added.push({ title: '会计月', label: OPTIONAL_LABEL, cells: (row) => months[row] });
      }
      return added;
    }
    if (month >= 0) {
      if (year < 0) addParameterYear();
      added.push({
        title: '记账时间',
        label: OPTIONAL_LABEL,
        cells: (row) => composedDate(
          year < 0 ? parameterYear : cellText(grid[row][year]),
          grid[row][month],
          day < 0 ? DEFAULT_DAY : grid[row][day],
        ),
      });
      return added;
    }
    return { error: missingDateMessage };
  };
}

const itemTypeStep: Step = ({ input }) => [
  { title: '核算项目类型编号', label: REQUIRED_LABEL, cells: () => input.clearing.account_num },
  { title: '核算项目类型名称', label: REQUIRED_LABEL, cells: () => input.clearing.account_name },
];

const voucherTypeStep: Step = ({ cellIndex }) =>
  cellIndex('凭证种类') >= 0 ? [] : [{ title: '凭证种类', label: OPTIONAL_LABEL, cells: () => DEFAULT_VOUCHER_TYPE }];

// What each page derives on 确定, in the order its cells are appended.
const stepsByPage: Record<PageKind, readonly Step[]> = {
  balance: [directionStep],
  voucher: [dateStep(MSG_JOURNAL_NO_DATE), voucherTypeStep],
  auxiliary: [itemTypeStep],
  subsidiary: [dateStep(MSG_DETAIL_NO_DATE), itemTypeStep, voucherTypeStep],
};

// The columns and grid a page sends with its cleaning command, after the
// mapping checks have passed. The input grid is left untouched, so a failed
// confirmation can be repeated without cells appended twice.
export function deriveCells(page: PageKind, input: DerivationInput): DerivationResult {
  const ctx: StepContext = {
    input,
    cellIndex: (title) => input.columns.find((c) => c.title === title)?.dataKey ?? -1,
  };
  const added: NewColumn[] = [];
  for (const step of stepsByPage[page]) {
    const result = step(ctx);
    if (!Array.isArray(result)) {
      return { ok: false, error: result.error, highlightCheckbox: result.highlightCheckbox ?? false };
    }
    added.push(...result);
  }
  if (added.length === 0) return { ok: true, columns: [...input.columns], grid: input.grid };

  const columns = [...input.columns];
  for (const column of added) columns.push(appendedColumn(columns.length, column.title, column.label));
  const grid = input.grid.map((row, i) => {
    const extended = row.slice();
    for (const column of added) extended.push(column.cells(i));
    return extended;
  });
  return { ok: true, columns, grid };
}
