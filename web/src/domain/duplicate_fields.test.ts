import { describe, expect, it } from 'vitest';
import { duplicatePositions } from './duplicate_fields';

describe('duplicatePositions', () => {
  it.each<[string, string[], number[]]>([
    ['no field twice', ['科目编号', '科目名称', '不适用'], []],
    ['every column of a field chosen twice', ['借方发生额', '科目编号', '借方发生额'], [0, 2]],
    ['two fields twice each', ['a', 'b', 'a', 'b', 'c'], [0, 1, 2, 3]],
    ['不适用 and an empty choice may repeat', ['不适用', '', '不适用', ''], []],
  ])('%s', (_name, titles, positions) => {
    expect([...duplicatePositions(titles.map((title) => ({ title })))].sort()).toEqual(positions);
  });
});
