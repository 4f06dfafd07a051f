import { describe, expect, it } from 'vitest';
import { buildColumns, type ColumnObject } from './columns';
import { CODE_FIELD } from './fields';
import { lastCodeRow, rememberedFromReply, rememberedTail } from './remembered_layout';
import type { SheetGrid } from './sheet_grid';

describe('rememberedFromReply', () => {
  it.each([
    ['an object', { columns_name: [] }, { columns_name: [] }],
    ['null', null, null],
    ['a list', [200, {}], null],
    ['a text', 'x', null],
  ])('%s', (_name, reply, expected) => {
    expect(rememberedFromReply(reply)).toEqual(expected);
  });
});

describe('rememberedTail', () => {
  const head: SheetGrid = [
    ['科目编码', '科目名称'],
    ['1001', '现金'],
    ['2202', '应付账款'],
    ['合计', null],
  ];
  const mapped = (titles: string[]): ColumnObject[] =>
    buildColumns(head).map((column, i) => ({ ...column, title: titles[i] ?? column.title }));

  it.each([
    ['the last code row of the head', mapped([CODE_FIELD, '科目名称']), 1, { codeCell: 0, lastInHead: 2 }],
    ['the code in another column', mapped(['科目名称', CODE_FIELD]), 1, null],
    ['no code column', mapped(['科目名称', '不适用']), 1, null],
    ['no code row below the data start', mapped([CODE_FIELD, '科目名称']), 3, null],
    ['an empty data start counts from the top', mapped([CODE_FIELD, '科目名称']), null, { codeCell: 0, lastInHead: 2 }],
  ])('%s', (_name, columns, beforeNum, expected) => {
    expect(rememberedTail(head, columns, beforeNum)).toEqual(expected);
  });
});

describe('lastCodeRow', () => {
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
