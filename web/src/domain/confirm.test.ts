import { describe, expect, it } from 'vitest';
import { defaultClearing } from './clearing';
import { buildColumns, markColumns } from './columns';
import { checkBeforeSending, type ConfirmCheck } from './confirm';
import { STYLE_SIGNED, type PageKind } from './fields';
import type { SheetGrid } from './sheet_grid';

const balanceTitles = ['科目编号', '科目名称', '期初数', '借方发生额', '贷方发生额', '期末数'];
const auxiliaryTitles = ['科目编号', '科目名称', '核算项目编号', '核算项目名称', '期初数', '借方发生额', '贷方发生额', '期末数'];
// A sheet whose codes repeat once the header row is kept.
const repeatingCodes = (width: number): SheetGrid => [
  ['科目编码', ...new Array(width - 1).fill('x')],
  ['1001', ...new Array(width - 1).fill(0)],
  ['1001', ...new Array(width - 1).fill(0)],
];

describe('checkBeforeSending', () => {
  it.each<[string, PageKind, string[], ConfirmCheck]>([
    ['balance with repeated codes asks', 'balance', balanceTitles, { ok: true, askRepeatedCodes: true }],
    ['the auxiliary balance never asks', 'auxiliary', auxiliaryTitles, { ok: true, askRepeatedCodes: false }],
    ['a failed check comes first', 'balance', [...balanceTitles.slice(1), '期末数'], {
      ok: false, messages: ['表头必须包含：科目编号'], red: [],
    }],
  ])('%s', (_name, page, titles, expected) => {
    const columns = buildColumns([titles]);
    expect(checkBeforeSending(page, STYLE_SIGNED, columns, repeatingCodes(titles.length), defaultClearing())).toEqual(expected);
  });

  it('does not ask when the repetition lies outside the kept rows', () => {
    const columns = buildColumns([balanceTitles]);
    const clearing = { ...defaultClearing(), after_num: 1 };
    expect(checkBeforeSending('balance', STYLE_SIGNED, columns, repeatingCodes(6), clearing)).toEqual({ ok: true, askRepeatedCodes: false });
  });

  it('marks the named columns and keeps earlier marks', () => {
    const columns = markColumns(buildColumns([['a', 'b', 'c']]), [0]);
    expect(markColumns(columns, [2]).map((c) => c.repeat)).toEqual([true, false, true]);
  });
});
