// The pages' earlier header recognition (web/src/domain/header_recognition.ts
// as of the commit run_before.sh names) on the same table as
// recognition_bench, with the same figures: the "before" column of the
// benchmark. Run through run_before.sh.
import { readFileSync } from 'node:fs';
import { buildColumns } from './domain/columns';
import { recognizeHeader } from './domain/header_recognition';

const pages: Record<string, 'balance' | 'voucher' | 'auxiliary' | 'subsidiary'> = {
  科目余额表: 'balance',
  序时账: 'voucher',
  辅助科目余额表: 'auxiliary',
  辅助明细账: 'subsidiary',
};

interface Sheet {
  name: string;
  sheetType: string;
  style: string;
  headerRows: number[];
  before_num: number;
  fields: string[];
  rows: (string | number | boolean | null)[][];
}

const table = JSON.parse(readFileSync(process.argv[2], 'utf8')) as { sheets: Sheet[] };
const tallies = new Map<string, { columns: number; right: number; sheets: number; whole: number }>();
for (const sheet of table.sheets) {
  const result = recognizeHeader(pages[sheet.sheetType], sheet.style, sheet.rows, buildColumns(sheet.rows));
  const tally = tallies.get(sheet.sheetType) ?? { columns: 0, right: 0, sheets: 0, whole: 0 };
  // One header row is all the earlier rules find: the last of a two-row header counts as found.
  let whole = result.headerRow === sheet.headerRows[0] && (result.changes.before_num ?? 0) === sheet.before_num;
  sheet.fields.forEach((field, column) => {
    const right = result.columns[column]?.title === field;
    tally.columns += 1;
    tally.right += right ? 1 : 0;
    whole &&= right;
  });
  tally.sheets += 1;
  tally.whole += whole ? 1 : 0;
  tallies.set(sheet.sheetType, tally);
}
const all = { columns: 0, right: 0, sheets: 0, whole: 0 };
const percent = (a: number, b: number) => `${Math.round((100 * a) / b)}%`;
for (const [type, t] of [...tallies.entries()].sort()) {
  console.log(`${type}\tcolumns ${t.right}/${t.columns} ${percent(t.right, t.columns)}\tsheets ${t.whole}/${t.sheets} ${percent(t.whole, t.sheets)}`);
  all.columns += t.columns;
  all.right += t.right;
  all.sheets += t.sheets;
  all.whole += t.whole;
}
console.log(`all\tcolumns ${all.right}/${all.columns} ${percent(all.right, all.columns)}\tsheets ${all.whole}/${all.sheets} ${percent(all.whole, all.sheets)}`);
