import { describe, expect, it } from 'vitest';
import { buildColumns, type ColumnObject } from './columns';
import { CODE_FIELD } from './fields';
import { rememberedFromReply, rememberedTail } from './remembered_layout';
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
