import { describe, expect, it } from 'vitest';
import { hasRepeatedCodes } from './repeated_codes';
import type { CellValue } from './sheet_grid';

// A one-column grid of code cells under a header row.
const codes = (...cells: CellValue[]) => [['科目编码'], ...cells.map((c) => [c])];

describe('hasRepeatedCodes', () => {
  it.each<[string, CellValue[], { before_num?: number | null; after_num?: number | null; column_name?: string; keywords?: string }, boolean]>([
    ['distinct codes', ['1001', '1002', '2202'], {}, false],
    ['the same text twice', ['1001', '1002', '1001'], {}, true],
    ['the number 1001 and the text 1001 differ', [1001, '1001'], {}, false],
    ['the same number twice', [1001, 1001], {}, true],
    ['two empty code cells', ['1001', null, null], {}, true],
    ['two empty texts', ['', ''], {}, true],
    ['an empty text and a null differ', ['', null], {}, false],
    ['the header row counts when kept', ['科目编码'], { before_num: 0 }, true],
    ['rows outside the kept range are not compared', ['1001', '1002', '1001'], { after_num: 1 }, false],
    ['rows above the kept range are not compared', ['1001', '1001'], { before_num: 2 }, false],
    ['missing counts read as none', ['1001', '1001'], { before_num: null, after_num: null }, true],
    ['a code with a keyword is not looked at', ['小计', '小计', '1001'], { column_name: '科目编号', keywords: '小计#合计' }, false],
    ['keywords of another column do not apply', ['小计', '小计'], { column_name: '科目名称', keywords: '小计' }, true],
    ['codes dropped by any keyword are not asked about', ['小计', '1001', '小计'], { column_name: '科目编号', keywords: 'x#计' }, false],
    ['numbers hold no keyword', [1, 1], { column_name: '科目编号', keywords: '1' }, true],
    ['an empty keyword piece matches every text', ['1001', '1001'], { column_name: '科目编号', keywords: '小计#' }, false],
  ])('%s', (_name, cells, params, repeated) => {
    const clearing = { before_num: 1, after_num: 0, column_name: '', keywords: '', ...params };
    expect(hasRepeatedCodes(codes(...cells), 0, clearing)).toBe(repeated);
  });

  it('without a code column nothing repeats', () => {
    expect(hasRepeatedCodes(codes('1', '1'), -1, { before_num: 0, after_num: 0, column_name: '', keywords: '' })).toBe(false);
  });
});
