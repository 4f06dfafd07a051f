// The grid a mapping page receives from the sheet reader and sends back with
// its cleaning command: rows of JSON cell values.
export type CellValue = string | number | boolean | null;
export type SheetRow = CellValue[];
export type SheetGrid = SheetRow[];

// Text of a cell where the pages read it as text (recognition, derived cells).
// An empty cell reads as the empty text, never as "null", so a missing month
// gives "2022--28" rather than "2022-null-28".
export function cellText(value: CellValue | undefined): string {
  if (value === null || value === undefined) return '';
  if (typeof value === 'string') return value;
  return String(value);
}
