import { describe, expect, it } from 'vitest';
import type { ConfirmedMapping } from './confirmed_mappings';
import { fileState, fileStateHint, FILE_STATES, type FileStateKind } from './file_states';

const KEY = '["/d/余额表.xlsx","Sheet1"]';
const confirmedAsBalance = { [KEY]: { type: '科目余额表', requestId: 'r1' } };
const trusted = (type: string, trust: 'remembered' | 'recognised') => ({ [KEY]: { type, requestId: 'r2', trust } });

describe('fileState', () => {
  it.each<[string, { type: string; unreadable?: boolean }, Record<string, ConfirmedMapping>, FileStateKind]>([
    ['an unreadable sheet, whatever else is known', { type: '科目余额表', unreadable: true }, confirmedAsBalance, 'unreadable'],
    ['a sheet without a type', { type: '' }, {}, 'untyped'],
    ['a sheet whose type is no sheet type', { type: '资产负债表' }, {}, 'untyped'],
    ['a typed sheet never confirmed', { type: '序时账' }, {}, 'toSet'],
    ['a sheet confirmed for its type', { type: '科目余额表' }, confirmedAsBalance, 'confirmed'],
    ['a sheet confirmed for another type', { type: '序时账' }, confirmedAsBalance, 'toSet'],
    ['a remembered layout for its type', { type: '序时账' }, trusted('序时账', 'remembered'), 'recognised'],
    ['a sure recognition for its type', { type: '序时账' }, trusted('序时账', 'recognised'), 'proposed'],
    ['a sheet trusted for another type', { type: '序时账' }, trusted('科目余额表', 'remembered'), 'toSet'],
  ])('%s', (_name, row, mapped, expected) => {
    expect(fileState({ key: KEY, type: row.type, unreadable: row.unreadable ?? false }, mapped).kind).toBe(expected);
  });

  it('labels the states with the texts the page shows, and a sheet to set names what is unsure', () => {
    expect(FILE_STATES.toSet.label).toBe('待设置');
    expect(FILE_STATES.confirmed.label).toBe('已确认');
    expect(FILE_STATES.recognised.label).toBe('已识别（沿用上次设置）');
    expect(fileStateHint(FILE_STATES.toSet, ['第3列“借方”把握不足', '方向预设'])).toBe(
      '请打开“设置对应关系”确认：第3列“借方”把握不足；方向预设',
    );
    expect(fileStateHint(FILE_STATES.toSet)).toBe('请打开“设置对应关系”设置');
  });
});
