import { NOT_APPLICABLE, OTHER_LABEL, fieldLabel, type FieldOption } from './fields';
import { cellText, type CellValue, type SheetGrid } from './sheet_grid';

// One column of the mapping table as the pages show it and send it:
// `title` is the chosen field (at first the text of the first row),
// `label` its requirement label, `repeat` marks the column red, `unsure`
// (the tooltip text) marks a proposal the user should look at until a field
// is picked for the column.
export interface ColumnObject {
  dataKey: number;
  title: string;
  label: string;
  width: number;
  background: string;
  padding: number;
  repeat: boolean;
  unsure?: string;
}

// A row of the virtual table: its grid index and one member per cell index.
export interface TableRow {
  index: number;
  [cell: number]: CellValue;
}

export const COLUMN_WIDTH = 160;
export const COLUMN_BACKGROUND = '#efefef';

// One column object per cell of the first row. A first-row cell that is not
// text gets its text as provisional title; an empty cell gives no field.
export function buildColumns(grid: SheetGrid): ColumnObject[] {
  if (grid.length === 0) return [];
  return grid[0].map((cell, dataKey) => ({
    dataKey,
    title: cellText(cell),
    label: '',
    width: COLUMN_WIDTH,
    background: COLUMN_BACKGROUND,
    padding: 0,
    repeat: false,
  }));
}

// The columns of a sheet that turned out wider while it was read: the new
// ones come without a field, as an empty first-row cell does.
export function withColumnCount(columns: readonly ColumnObject[], count: number): ColumnObject[] {
  const grown = [...columns];
  for (let dataKey = columns.length; dataKey < count; dataKey++) {
    grown.push({ dataKey, title: '', label: '', width: COLUMN_WIDTH, background: COLUMN_BACKGROUND, padding: 0, repeat: false });
  }
  return grown;
}

export function buildTableRows(grid: SheetGrid): TableRow[] {
  return grid.map((row, index) => {
    const tableRow: TableRow = { index };
    row.forEach((cell, i) => {
      tableRow[i] = cell;
    });
    return tableRow;
  });
}

// The user picks `field` for column `position`; a cleared selector gives the
// empty text (or no value). A field is taken by one column only, so any other
// column holding it falls back to 不适用.
export function changeColumnField(
  columns: readonly ColumnObject[],
  position: number,
  picked: string | null | undefined,
  fields: readonly FieldOption[],
): ColumnObject[] {
  const field = picked ?? '';
  return columns.map((column, i) => {
    if (i === position) {
      // The user has decided on this column: an unsure mark goes.
      const rest = withoutUnsure(column);
      if (field === '') return { ...rest, title: '', label: '', repeat: false };
      return { ...rest, title: field, label: fieldLabel(fields, field) ?? '', repeat: false };
    }
    // 不适用 may stand on any number of columns.
    if (field !== '' && field !== NOT_APPLICABLE && column.title === field) {
      // The reset column now holds a valid choice, so its red mark goes too.
      // What was proposed for it is gone as well.
      return { ...withoutUnsure(column), title: NOT_APPLICABLE, label: OTHER_LABEL, repeat: false };
    }
    return column;
  });
}

/** The user accepts the unsure proposal of column `position` as it is. */
export function acceptProposal(columns: readonly ColumnObject[], position: number): ColumnObject[] {
  return columns.map((column, i) => (i === position ? withoutUnsure(column) : column));
}

export function withoutUnsure(column: ColumnObject): ColumnObject {
  const copy = { ...column };
  delete copy.unsure;
  return copy;
}

export function findColumn(columns: readonly ColumnObject[], title: string): number {
  return columns.findIndex((c) => c.title === title);
}

// Marks the columns a failed check names; other marks stay.
export function markColumns(columns: readonly ColumnObject[], positions: readonly number[]): ColumnObject[] {
  const marked = new Set(positions);
  return columns.map((column, i) => (marked.has(i) ? { ...column, repeat: true } : column));
}
