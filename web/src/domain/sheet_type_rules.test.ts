import { describe, expect, it } from 'vitest';
import { pathSuggestsOtherType, sheetTypeChange } from './sheet_type_rules';

describe('pathSuggestsOtherType', () => {
  it.each([
    ['/账套/2023序时账.xlsx', '科目余额表', true],
    ['/账套/辅助科目余额表.xls', '科目余额表', true],
    ['/账套/科目余额表.xlsx', '科目余额表', false],
    ['/科目余额表/凭证.xlsx', '序时账', true],
    ['/账套/辅助科目余额.xlsx', '序时账', true],
    ['/账套/明细账.xlsx', '序时账', true],
    ['/账套/序时账.xlsx', '序时账', false],
    ['/账套/序时账.xlsx', '辅助科目余额表', true],
    ['/账套/辅助明细账.xlsx', '辅助科目余额表', true],
    ['/账套/辅助科目余额表.xlsx', '辅助科目余额表', false],
    ['/账套/序时账.xlsx', '辅助明细账', true],
    ['/账套/科目余额表.xlsx', '辅助明细账', true],
    ['/账套/辅助明细账.xlsx', '辅助明细账', false],
    ['/账套/序时账.xlsx', '', false],
  ])('%s chosen as "%s" -> %s', (path, type, warned) => {
    expect(pathSuggestsOtherType(path, type)).toBe(warned);
  });
});

describe('sheetTypeChange', () => {
  it('calls nothing when a type is chosen for the first time', () => {
    expect(sheetTypeChange('/a/b.xlsx', '序时账', undefined)).toEqual({
      warnPath: false,
      announceChange: false,
      clearFormerType: null,
    });
    expect(sheetTypeChange('/a/b.xlsx', '序时账', '').clearFormerType).toBeNull();
  });

  it('announces a change of type and drops the former table', () => {
    expect(sheetTypeChange('/a/b.xlsx', '辅助明细账', '序时账')).toEqual({
      warnPath: false,
      announceChange: true,
      clearFormerType: '序时账',
    });
  });

  it('drops the former table without announcing when the type is cleared', () => {
    expect(sheetTypeChange('/a/序时账.xlsx', '', '序时账')).toEqual({
      warnPath: false,
      announceChange: false,
      clearFormerType: '序时账',
    });
  });

  it('warns about the path but keeps the choice, and does nothing for the same type again', () => {
    expect(sheetTypeChange('/a/序时账.xlsx', '科目余额表', '科目余额表')).toEqual({
      warnPath: true,
      announceChange: false,
      clearFormerType: null,
    });
  });
});
