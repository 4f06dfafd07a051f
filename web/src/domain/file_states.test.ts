import { describe, expect, it } from 'vitest';
import { fileState, FILE_STATES, type FileStateKind } from './file_states';

const KEY = '["/d/余额表.xlsx","Sheet1"]';
const confirmedAsBalance = { [KEY]: { type: '科目余额表', requestId: 'r1' } };

describe('fileState', () => {
  it.each<[string, { type: string; unreadable?: boolean }, Record<string, { type: string; requestId: string }>, Record<string, string>, FileStateKind]>([
    ['an unreadable sheet, whatever else is known', { type: '科目余额表', unreadable: true }, confirmedAsBalance, {}, 'unreadable'],
    ['a sheet without a type', { type: '' }, {}, {}, 'untyped'],
    ['a sheet whose type is no sheet type', { type: '资产负债表' }, {}, {}, 'untyped'],
    ['a typed sheet never confirmed', { type: '序时账' }, {}, {}, 'toSet'],
    ['a sheet confirmed for its type', { type: '科目余额表' }, confirmedAsBalance, {}, 'confirmed'],
    ['a sheet confirmed for another type', { type: '序时账' }, confirmedAsBalance, {}, 'toSet'],
    ['a sheet recognised for its type', { type: '序时账' }, {}, { [KEY]: '序时账' }, 'recognised'],
    ['a sheet recognised for another type', { type: '序时账' }, {}, { [KEY]: '科目余额表' }, 'toSet'],
    ['a confirmation wins over a recognition', { type: '科目余额表' }, confirmedAsBalance, { [KEY]: '科目余额表' }, 'confirmed'],
  ])('%s', (_name, row, mapped, recognised, expected) => {
    expect(fileState({ key: KEY, type: row.type, unreadable: row.unreadable ?? false }, mapped, recognised).kind).toBe(expected);
  });

  it('labels the states with the texts the page shows', () => {
    expect(FILE_STATES.toSet.label).toBe('待设置');
    expect(FILE_STATES.confirmed.label).toBe('已确认');
    expect(FILE_STATES.recognised.label).toBe('已识别（沿用上次设置）');
  });
});
