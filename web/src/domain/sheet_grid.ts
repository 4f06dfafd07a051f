// Rows of a sheet as the back end sends them to a mapping page: JSON cell values.
export type CellValue = string | number | boolean | null;
export type SheetRow = CellValue[];
export type SheetGrid = SheetRow[];

// Text of a cell where the pages read it as text (recognition, the grid).
// An empty cell reads as the empty text, never as "null".
export function cellText(value: CellValue | undefined): string {
  if (value === null || value === undefined) return '';
  if (typeof value === 'string') return value;
  return String(value);
}
