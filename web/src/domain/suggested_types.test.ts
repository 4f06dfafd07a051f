import { describe, expect, it } from 'vitest';
import type { ExcelData } from '@/bridge/records';
import { rowKey } from './sheet_key';
import { preselectSuggestedTypes, userChoseTypes } from './suggested_types';

const row = (file: string, suggested: string, changes: Partial<ExcelData> = {}): ExcelData => ({
  file_path: `/data/${file}`,
  sheet_name: 'Sheet1',
  sheet_type: '',
  suggested_type: suggested,
  ...changes,
});

describe('preselectSuggestedTypes', () => {
  it('pre-selects a suggestion only where no type is chosen', () => {
    const files = [
      row('科目余额表.xlsx', '科目余额表'),
      row('凭证.xlsx', '序时账', { sheet_type: '辅助明细账' }),
      row('typed.xlsx', '序时账'),
      row('unsure.xlsx', ''),
      row('old.xlsx', '其他类型'),
      row('broken.xlsx', '序时账', { reason: '无法打开' }),
    ];
    const chosen: Record<string, string> = { [rowKey(files[2])]: '科目余额表' };
    const preselected = preselectSuggestedTypes(files, chosen);
    expect(files.map((f) => f.sheet_type)).toEqual(['科目余额表', '辅助明细账', '', '', '', '']);
    expect([...preselected]).toEqual([rowKey(files[0])]);
    expect(chosen).toEqual({ [rowKey(files[0])]: '科目余额表', [rowKey(files[2])]: '科目余额表' });
  });
});

describe('userChoseTypes', () => {
  it.each<[string, Record<string, string>, string[], boolean]>([
    ['only untouched suggestions', { a: '序时账', b: '' }, ['a'], false],
    ['a type the user chose', { a: '序时账', b: '科目余额表' }, ['a'], true],
    ['nothing chosen', {}, [], false],
  ])('%s', (_name, chosen, suggested, expected) => {
    expect(userChoseTypes(chosen, new Set(suggested))).toBe(expected);
  });
});
