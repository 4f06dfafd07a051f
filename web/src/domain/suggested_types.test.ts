import { describe, expect, it } from 'vitest';
import type { ExcelData } from '@/bridge/records';
import { rowKey } from './sheet_key';
import { isUntouchedSuggestion, preselectSuggestedTypes, typesChosenByUser, untouchedSuggestions } from './suggested_types';

const row = (file: string, suggested: string, changes: Partial<ExcelData> = {}): ExcelData => ({
  file_path: `/data/${file}`,
  sheet_name: 'Sheet1',
  sheet_type: '',
  suggested_type: suggested,
  ...changes,
});

describe('preselectSuggestedTypes', () => {
  it('pre-selects a suggestion only where no type is chosen, and drops the others', () => {
    const files = [
      row('科目余额表.xlsx', '科目余额表'),
      row('凭证.xlsx', '序时账', { sheet_type: '辅助明细账' }),
      row('typed.xlsx', '序时账'),
      row('unsure.xlsx', ''),
      row('old.xlsx', '其他类型'),
      row('broken.xlsx', '序时账', { reason: '无法打开' }),
    ];
    const chosen: Record<string, string> = { [rowKey(files[2])]: '科目余额表' };
    preselectSuggestedTypes(files, chosen);
    expect(files.map((f) => [f.sheet_type, f.suggested_type])).toEqual([
      ['科目余额表', '科目余额表'],
      ['辅助明细账', ''],
      ['', ''],
      ['', ''],
      ['', ''],
      ['', ''],
    ]);
    expect(chosen).toEqual({ [rowKey(files[0])]: '科目余额表', [rowKey(files[2])]: '科目余额表' });
    expect([...untouchedSuggestions(files)]).toEqual([rowKey(files[0])]);
  });
});

describe('isUntouchedSuggestion', () => {
  it.each<[string, Partial<ExcelData>, boolean]>([
    ['the suggested type shown', { sheet_type: '序时账', suggested_type: '序时账' }, true],
    ['another type chosen', { sheet_type: '辅助明细账', suggested_type: '序时账' }, false],
    ['the suggestion dealt with', { sheet_type: '序时账', suggested_type: '' }, false],
    ['a record from before suggestions', { sheet_type: '序时账', suggested_type: undefined }, false],
  ])('%s', (_name, changes, expected) => {
    expect(isUntouchedSuggestion(row('a.xlsx', '', changes))).toBe(expected);
  });
});

describe('typesChosenByUser', () => {
  it('leaves out the untouched suggestions', () => {
    expect(typesChosenByUser({ a: '序时账', b: '科目余额表', c: '' }, new Set(['a']))).toEqual({ b: '科目余额表', c: '' });
  });
});
