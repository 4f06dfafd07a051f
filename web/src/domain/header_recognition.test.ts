import { describe, expect, it } from 'vitest';
import { buildColumns } from './columns';
import { STYLE_DIRECTION_COLUMNS, STYLE_SIGNED, STYLE_TWO_COLUMNS, type PageKind } from './fields';
import { lastCodeRow, recognizeHeader, type PageMessage, type RecognitionResult } from './header_recognition';
import type { CellValue, SheetGrid } from './sheet_grid';

const BALANCE_FAILED: PageMessage = { kind: 'error', text: '自动设置表头失败，请确认样式是否正确后，根据具体情况选择对应内容' };
const LEDGER_FAILED: PageMessage = { kind: 'info', text: '自动设置表头失败，请根据具体情况选择对应内容' };
const NO_CODE_ROWS: PageMessage = { kind: 'error', text: '自动设置清洗数据成功，请手动设置' };

// A grid whose width follows the header; data rows are padded with nulls.
function grid(...rows: CellValue[][]): SheetGrid {
  const width = Math.max(...rows.map((r) => r.length));
  return rows.map((r) => [...r, ...new Array<CellValue>(width - r.length).fill(null)]);
}

// Data rows holding only an account code in column `at` of a `width`-wide grid.
function codeRows(width: number, at: number, ...codes: CellValue[]): CellValue[][] {
  return codes.map((code) => {
    const row = new Array<CellValue>(width).fill(0);
    row[at] = code;
    return row;
  });
}

function recognize(page: PageKind, style: string, sheet: SheetGrid): RecognitionResult {
  return recognizeHeader(page, style, sheet, buildColumns(sheet));
}

interface Case {
  name: string;
  page: PageKind;
  style?: string;
  sheet: SheetGrid;
  titles: string[];
  labels?: string[];
  changes?: RecognitionResult['changes'];
  messages?: PageMessage[];
}

const twoLineHeader = (blank: CellValue) => grid(
  ['科目编码', '科目名称', '期初余额', blank, '本期发生额', blank, '期末余额', blank],
  [null, null, '借方', '贷方', '借方', '贷方', '借方', '贷方'],
  ...codeRows(8, 0, '1001', '100101', '2202', '合计'),
);
const twoLineTitles = ['科目编号', '科目名称', '期初余额借方数', '期初余额贷方数', '借方发生额', '贷方发生额', '期末余额借方数', '期末余额贷方数'];

const balanceCases: Case[] = [
  ...[null, ''].map((blank) => ({
    name: `two-line header with ${JSON.stringify(blank)} partner cells`,
    page: 'balance' as const,
    style: STYLE_TWO_COLUMNS,
    sheet: twoLineHeader(blank),
    titles: twoLineTitles,
    labels: new Array(8).fill('必选'),
    changes: { before_num: 2, after_num: 1 },
  })),
  {
    name: 'header below a title row, codes as numbers',
    page: 'balance', style: STYLE_TWO_COLUMNS,
    sheet: grid(['科目余额表'], ['科目编号', '科目名称', '期初余额', '期初余额贷', '借方', '贷方', '期末余额', ''], ...codeRows(8, 0, 1001, 1002)),
    titles: twoLineTitles,
    changes: { before_num: 2, after_num: 0 },
  },
  {
    name: 'last column recognised as a debit column fails, the mapping stays',
    page: 'balance', style: STYLE_SIGNED,
    sheet: grid(['科目编号', '科目名称', '期初余额', '本期借方发生额'], ...codeRows(4, 0, '1001')),
    titles: ['科目编号', '科目名称', '期初数', '借方发生额'],
    changes: { before_num: 1, after_num: 0 },
    messages: [BALANCE_FAILED],
  },
  {
    name: 'an empty header cell outside a pair stops the walk',
    page: 'balance', style: STYLE_SIGNED,
    sheet: grid(['科目编码', '科目名称余额', null, '期末数'], ...codeRows(4, 0, '1001')),
    titles: ['科目编号', '科目名称', '', '期末数'],
    labels: ['必选', '必选', '', ''],
    changes: { before_num: 1, after_num: 0 },
    messages: [BALANCE_FAILED],
  },
  {
    name: 'numbers, booleans and empty texts are passed over',
    page: 'balance', style: STYLE_SIGNED,
    sheet: grid(['科目编码', 7, '', true, '科目名称余额'], ...codeRows(5, 0, '1001')),
    titles: ['科目编号', '7', '', 'true', '科目名称'],
    labels: ['必选', '', '', '', '必选'],
    changes: { before_num: 1, after_num: 0 },
  },
  {
    name: 'direction columns in the second style',
    page: 'balance', style: STYLE_DIRECTION_COLUMNS,
    sheet: grid(['科目编码', '科目名称', '余额方向', '年初余额', '借方发生额', '贷方发生额', '期末方向', '期末余额']),
    titles: ['科目编号', '科目名称', '期初方向', '期初余额', '借方发生额', '贷方发生额', '期末方向', '期末余额'],
    labels: ['必选', '必选', '必选', '必选', '必选', '必选', '期末方向', '必选'],
  },
  {
    name: 'unknown headers all become 不适用',
    page: 'balance', style: STYLE_TWO_COLUMNS,
    sheet: grid(['币种', '科目编码', '备注', '科目名称', '余额']),
    titles: ['不适用', '科目编号', '不适用', '科目名称', '期初余额借方数'],
    labels: ['其他', '必选', '其他', '必选', '必选'],
    messages: [BALANCE_FAILED],
  },
  {
    name: 'without a header row nothing is assigned, but a 科目编号 title still sets the range from the top',
    page: 'balance', style: STYLE_TWO_COLUMNS,
    sheet: grid(['科目编号', '名称'], ...codeRows(2, 0, '1001', '1002', '小计', null)),
    titles: ['科目编号', '名称'],
    labels: ['', ''],
    changes: { before_num: 1, after_num: 2 },
  },
  {
    name: 'no code rows leaves the range alone without a message',
    page: 'balance', style: STYLE_SIGNED,
    sheet: grid(['科目编号', '科目名称余额'], ...codeRows(2, 0, '100', 'A001', '')),
    titles: ['科目编号', '科目名称'],
  },
];

const journalHeader = ['日期', '凭证号', '摘要', '科目编码', '科目名称', '借方金额', '贷方金额'];
const journalRows = [
  ['2023-01-05', '记-1', '提现', '1001', '现金', 100, 0],
  ['2023-01-06', '记-2', '付款', '2202', '应付', 0, 100],
];

const ledgerCases: Case[] = [
  {
    name: '凭证号, 摘要 and the debit pair, the year from two rows below',
    page: 'voucher',
    sheet: grid(journalHeader, ...journalRows),
    titles: ['记账时间', '凭证编号', '业务说明', '科目编号', '科目名称', '借方发生额', '贷方发生额'],
    labels: new Array(7).fill('必选'),
    changes: { year: 2023, before_num: 1, after_num: 0 },
  },
  {
    name: 'header below a title row, totals at the end',
    page: 'voucher',
    sheet: grid(['序时账'], ['凭证日期', '凭证字号', '说明', '科目编码', '科目名称', '借方', '贷方'], ...journalRows, ['合计']),
    titles: ['记账时间', '凭证编号', '业务说明', '科目编号', '科目名称', '借方发生额', '贷方发生额'],
    changes: { year: 2023, before_num: 2, after_num: 1 },
  },
  {
    name: 'two date columns both become 记账时间',
    page: 'voucher',
    sheet: grid(['日期', '制单日期', '凭证号', '科目编码', '借', '贷'], ['x'], ['2021-03-01', '2021-03-02']),
    titles: ['记账时间', '记账时间', '凭证编号', '科目编号', '借方发生额', '贷方发生额'],
    changes: { year: 2021 },
    messages: [NO_CODE_ROWS],
  },
  {
    name: 'year and month columns, 年初余额 outside the list',
    page: 'voucher',
    sheet: grid(['年', '月', '凭证号', '科目编码', '年初余额', '借方', '贷方'], [], ['2020年']),
    titles: ['会计年', '会计月', '凭证编号', '科目编号', '期初余额', '借方发生额', '贷方发生额'],
    labels: ['有则选', '有则选', '必选', '必选', '必选', '必选', '必选'],
    changes: { year: 2020 },
    messages: [NO_CODE_ROWS],
  },
  {
    name: 'the detail ledger labels year and month as required',
    page: 'subsidiary',
    sheet: grid(['年', '月', '凭证号', '科目', '借', '贷'], [], [2019]),
    titles: ['会计年', '会计月', '凭证编号', '科目编号', '借方发生额', '贷方发生额'],
    labels: new Array(6).fill('必选'),
    changes: { year: 2019 },
    messages: [NO_CODE_ROWS],
  },
  {
    name: 'a year cell without a number leaves the year',
    page: 'subsidiary',
    sheet: grid(['日期', '凭证号', '科目编码', '借方', '贷方'], ['x'], ['期初', '1', '1001']),
    titles: ['记账时间', '凭证编号', '科目编号', '借方发生额', '贷方发生额'],
    changes: { before_num: 2, after_num: 0 },
  },
  {
    name: 'a date column without a row two below the header stops the walk',
    page: 'voucher',
    sheet: grid(['凭证号', '日期', '科目编码', '借方', '贷方'], ['1', '2023-01-01', '1001']),
    titles: ['凭证编号', '记账时间', '科目编码', '借方', '贷方'],
    labels: ['必选', '必选', '', '', ''],
    messages: [LEDGER_FAILED],
  },
  {
    name: 'an empty header cell stops the walk, a code column found before still sets the range',
    page: 'voucher',
    sheet: grid(['科目编码', '凭证号', null, '借方', '贷方'], ['1001', '1']),
    titles: ['科目编号', '凭证编号', '', '借方', '贷方'],
    changes: { before_num: 1, after_num: 0 },
    messages: [LEDGER_FAILED],
  },
  {
    name: 'an empty cell right of the debit column is its partner, a field used up falls back to 不适用',
    page: 'subsidiary',
    sheet: grid(['凭证号', '科目编码', '借方', null, 5, '贷'], ['1', '1001']),
    titles: ['凭证编号', '科目编号', '借方发生额', '贷方发生额', '5', '不适用'],
    changes: { before_num: 1, after_num: 0 },
  },
  {
    name: 'no header row assigns nothing',
    page: 'voucher',
    sheet: grid(['日期', '凭证号', '借方'], ['2023-01-01', '1', 5]),
    titles: ['日期', '凭证号', '借方'],
    labels: ['', '', ''],
  },
];

const auxiliaryCases: Case[] = [
  {
    name: 'the 期初借方 pair, 本年累计借方 and other unknown headers become 不适用',
    page: 'auxiliary', style: STYLE_TWO_COLUMNS,
    sheet: grid(
      ['科目编码', '科目名称', '核算项目编码', '核算项目名称', '期初借方', '期初余额', '本期借方', '本年累计借方', '期末借方', '期末贷方'],
      ...codeRows(10, 0, '1122', '1122', '合计'),
    ),
    titles: ['科目编号', '科目名称', '核算项目编号', '核算项目名称', '期初借方', '期初贷方', '不适用', '不适用', '期末借方', '期末贷方'],
    labels: ['必选', '必选', '必选', '必选', '必选', '必选', '其他', '其他', '必选', '必选'],
    changes: { before_num: 1, after_num: 1 },
  },
  {
    name: 'the header row is found in the cells joined with commas',
    page: 'auxiliary', style: STYLE_SIGNED,
    sheet: grid(['辅助余额表'], [2023, '科目编码', '核算项目名称', '年初余额', '本期发生额', '贷方', '期末余额'], ...codeRows(7, 1, '1122')),
    titles: ['辅助余额表', '科目编号', '核算项目名称', '期初数', '借方发生额', '贷方发生额', '期末数'],
    changes: { before_num: 2, after_num: 0 },
  },
  {
    name: 'without the header words the first row is the header',
    page: 'auxiliary', style: STYLE_SIGNED,
    sheet: grid(['科目编码', '币种', '期末数'], ...codeRows(3, 0, '1122')),
    titles: ['科目编号', '不适用', '期末数'],
    changes: { before_num: 1, after_num: 0 },
  },
  {
    name: '期末方向 in the third style shows the cell text',
    page: 'auxiliary', style: STYLE_SIGNED,
    sheet: grid(['科目编码', '余额方向', '期末方向']),
    titles: ['科目编号', '期初方向', '期末方向'],
    labels: ['必选', '必选', '期末方向'],
  },
  {
    name: 'an empty header cell outside a pair fails with the style message',
    page: 'auxiliary', style: STYLE_DIRECTION_COLUMNS,
    sheet: grid(['科目编码', '期初方向', '期初数', null, '期末余额']),
    titles: ['科目编号', '期初方向', '期初数', '', '期末余额'],
    messages: [BALANCE_FAILED],
  },
  {
    name: 'a debit column at the end is not a failure here',
    page: 'auxiliary', style: STYLE_SIGNED,
    sheet: grid(['科目编码', '期初余额', '借方发生额']),
    titles: ['科目编号', '期初数', '借方发生额'],
  },
];

describe.each([
  ['balance page', balanceCases],
  ['journal and detail pages', ledgerCases],
  ['auxiliary balance page', auxiliaryCases],
])('header recognition, %s', (_group, cases) => {
  it.each(cases.map((c) => [c.name, c] as const))('%s', (_name, c) => {
    const result = recognize(c.page, c.style ?? STYLE_TWO_COLUMNS, c.sheet);
    expect(result.columns.map((col) => col.title)).toEqual(c.titles);
    if (c.labels) expect(result.columns.map((col) => col.label)).toEqual(c.labels);
    expect(result.changes).toEqual(c.changes ?? {});
    expect(result.messages).toEqual(c.messages ?? []);
  });
});

describe('header recognition leaves its input alone', () => {
  it('returns new column objects', () => {
    const sheet = twoLineHeader(null);
    const columns = buildColumns(sheet);
    const before = structuredClone(columns);
    const result = recognizeHeader('balance', STYLE_TWO_COLUMNS, sheet, columns);
    expect(columns).toEqual(before);
    expect(result.headerRow).toBe(0);
    expect(result.columns.map((c) => c.dataKey)).toEqual([0, 1, 2, 3, 4, 5, 6, 7]);
  });

  it('handles an empty grid', () => {
    expect(recognize('auxiliary', STYLE_SIGNED, [])).toEqual({ columns: [], changes: {}, messages: [], headerRow: null, tail: null });
  });
});

describe('a sheet longer than the head it is recognised on', () => {
  // twoLineHeader's codes sit in rows 2..4 of the head; the sheet goes on to `rowCount` rows.
  const head = twoLineHeader(null);

  it('sets the rows dropped at the top and leaves those at the end to the tail search', () => {
    const result = recognizeHeader('balance', STYLE_TWO_COLUMNS, head, buildColumns(head), 20_000);
    expect(result.changes).toEqual({ before_num: 2 });
    expect(result.tail).toEqual({ codeCell: 0, lastInHead: 4 });
  });

  // Rows of the whole sheet: a code in `codeAt` rows only, otherwise a total line.
  const sheetWith = (rowCount: number, codeAt: Set<number>) => {
    const reads: [number, number][] = [];
    const rows = async (start: number, count: number) => {
      reads.push([start, count]);
      const end = Math.min(start + count, rowCount);
      return Array.from({ length: end - start }, (_, i) => [codeAt.has(start + i) ? '6601' : '合计']);
    };
    return { rows, reads };
  };

  it.each([
    { name: 'a code in the last row', rowCount: 12_000, codes: [11_999], last: 11_999, reads: 1 },
    { name: 'totals below the last code', rowCount: 12_000, codes: [11_990], last: 11_990, reads: 1 },
    { name: 'the last code two windows up', rowCount: 12_000, codes: [6_000], last: 6_000, reads: 2 },
    { name: 'no code after the head', rowCount: 12_000, codes: [], last: 4, reads: 3 },
    { name: 'the head is the sheet', rowCount: 5, codes: [], last: 4, reads: 0 },
  ])('finds the last code row from the end: $name', async ({ rowCount, codes, last, reads }) => {
    const sheet = sheetWith(rowCount, new Set(codes));
    expect(await lastCodeRow(sheet.rows, rowCount, 0, 4)).toBe(last);
    expect(sheet.reads).toHaveLength(reads);
    // Never reads at or above the code row already known.
    expect(sheet.reads.every(([start]) => start > 4)).toBe(true);
  });
});
