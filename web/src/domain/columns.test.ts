import { describe, expect, it } from 'vitest';
import { acceptProposal, buildColumns, buildTableRows, changeColumnField, withColumnCount, type ColumnObject } from './columns';
import { STYLE_TWO_COLUMNS, fieldList } from './fields';

describe('buildColumns', () => {
  it('makes one column object per first-row cell', () => {
    expect(buildColumns([['科目编码', 1001, null, true], ['a', 'b', 'c', 'd']])).toEqual(
      ['科目编码', '1001', '', 'true'].map((title, dataKey) => ({
        dataKey, title, label: '', width: 160, background: '#efefef', padding: 0, repeat: false,
      })),
    );
  });

  it('gives no columns for an empty grid', () => {
    expect(buildColumns([])).toEqual([]);
  });

  it('adds columns without a field when the sheet turns out wider, keeping the chosen ones', () => {
    const chosen = buildColumns([['科目编号']]).map((c) => ({ ...c, label: '必选' }));
    const grown = withColumnCount(chosen, 3);
    expect(grown.map((c) => [c.dataKey, c.title, c.label])).toEqual([[0, '科目编号', '必选'], [1, '', ''], [2, '', '']]);
    expect(withColumnCount(grown, 2)).toEqual(grown);
  });
});

describe('buildTableRows', () => {
  it('keeps each row index and cell', () => {
    expect(buildTableRows([['a', null], [1, true]])).toEqual([
      { index: 0, 0: 'a', 1: null },
      { index: 1, 0: 1, 1: true },
    ]);
  });
});

describe('changeColumnField', () => {
  const fields = fieldList('balance', STYLE_TWO_COLUMNS);
  const columns = (...titles: [string, string, boolean][]): ColumnObject[] =>
    buildColumns([titles.map(([t]) => t)]).map((c, i) => ({ ...c, label: titles[i][1], repeat: titles[i][2] }));

  it.each<[string, ColumnObject[], number, string, ColumnObject[]]>([
    [
      'takes the label and loses the red mark',
      columns(['期初数', '期初数', true], ['科目名称', '必选', false]),
      0, '借贷方向',
      columns(['借贷方向', '有则选', false], ['科目名称', '必选', false]),
    ],
    [
      'the other column with the field falls back to 不适用',
      columns(['科目编号', '必选', true], ['科目名称', '必选', false], ['科目编号', '必选', true]),
      1, '科目编号',
      columns(['不适用', '其他', false], ['科目编号', '必选', false], ['不适用', '其他', false]),
    ],
    [
      'clearing leaves the column without a field',
      columns(['科目编号', '必选', false], ['科目名称', '必选', false]),
      0, '',
      columns(['', '', false], ['科目名称', '必选', false]),
    ],
    [
      '不适用 on several columns',
      columns(['不适用', '其他', false], ['科目名称', '必选', false]),
      1, '不适用',
      columns(['不适用', '其他', false], ['不适用', '其他', false]),
    ],
  ])('%s', (_name, before, position, field, after) => {
    const input = structuredClone(before);
    expect(changeColumnField(input, position, field, fields)).toEqual(after);
    expect(input).toEqual(before);
  });
});

describe('changeColumnField and unsure proposals', () => {
  const fields = fieldList('balance', STYLE_TWO_COLUMNS);
  const unsure = (title: string): ColumnObject => ({ ...buildColumns([[title]])[0], label: '必选', unsure: '表头“借方”（把握 55%）' });
  const marks = (columns: ColumnObject[]) => columns.map((c) => [c.title, c.unsure !== undefined]);

  it.each<[string, ColumnObject[], number, string, (string | boolean)[][]]>([
    ['picking a field for the column settles it', [unsure('借方发生额'), unsure('贷方发生额')], 0, '借方发生额',
      [['借方发生额', false], ['贷方发生额', true]]],
    ['clearing it settles it too', [unsure('借方发生额')], 0, '', [['', false]]],
    ['a column losing its field to another loses the proposal', [unsure('借方发生额'), unsure('贷方发生额')], 1, '借方发生额',
      [['不适用', false], ['借方发生额', false]]],
    ['不适用 elsewhere leaves other 不适用 proposals marked', [unsure('不适用'), unsure('科目名称')], 1, '不适用',
      [['不适用', true], ['不适用', false]]],
  ])('%s', (_name, before, position, field, after) => {
    expect(marks(changeColumnField(before, position, field, fields))).toEqual(after);
  });

  it('accepting a proposal keeps its field and settles that column only', () => {
    const before = [unsure('借方发生额'), unsure('贷方发生额')];
    expect(marks(acceptProposal(before, 1))).toEqual([['借方发生额', true], ['贷方发生额', false]]);
    expect(marks(before)).toEqual([['借方发生额', true], ['贷方发生额', true]]);
  });
});
