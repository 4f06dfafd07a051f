import { describe, expect, it } from 'vitest';
import type { ExcelData, SheetTrusted } from '@/bridge/records';
import type { ConfirmedMapping } from './confirmed_mappings';
import { afterVerdict, generationTypes, sheetsToTrust, unsureLines } from './trusted_sheets';
import { rowKey } from './sheet_key';

const row = (name: string, type: string, extra: Partial<ExcelData> = {}): ExcelData => ({
  file_path: `/d/${name}.xlsx`,
  sheet_name: 'S',
  sheet_type: type,
  ...extra,
});
const verdict = (name: string, type: string, trust: SheetTrusted['trust'], unsure: string[] = []): SheetTrusted => ({
  path: `/d/${name}.xlsx`,
  sheet: 'S',
  sheetType: type,
  trust,
  unsure,
});

describe('sheetsToTrust', () => {
  it('asks about typed, readable sheets without a mapping for their type', () => {
    const files = [
      row('余额', '科目余额表'),
      row('序时', '序时账'),
      row('无类型', ''),
      row('坏', '序时账', { reason: '无法读取' }),
      row('换了类型', '序时账'),
    ];
    const mapped = {
      [rowKey(files[1])]: { type: '序时账', requestId: 'r1' },
      [rowKey(files[4])]: { type: '科目余额表', requestId: 'r2' },
    };
    expect(sheetsToTrust(files, mapped).map((file) => file.file_path)).toEqual(['/d/余额.xlsx', '/d/换了类型.xlsx']);
  });
});

describe('afterVerdict', () => {
  it.each<[string, SheetTrusted, Record<string, ConfirmedMapping>, ConfirmedMapping | undefined, string[] | undefined]>([
    ['a remembered layout counts as mapped', verdict('序时', '序时账', 'remembered'), {}, { type: '序时账', requestId: 't', trust: 'remembered' }, undefined],
    ['a sure recognition counts as mapped', verdict('序时', '序时账', 'recognised'), {}, { type: '序时账', requestId: 't', trust: 'recognised' }, undefined],
    ['an unsure one keeps what is unsure', verdict('序时', '序时账', 'unsure', ['第2列']), {}, undefined, ['第2列']],
    ['a sheet let go changes nothing', verdict('序时', '序时账', 'none'), {}, undefined, undefined],
    [
      'a look that ends without its cleaning takes back its own trust',
      verdict('序时', '序时账', 'none'),
      { '["/d/序时.xlsx","S"]': { type: '序时账', requestId: 't', trust: 'recognised' } },
      undefined,
      undefined,
    ],
    ['a verdict for a type the row no longer has changes nothing', verdict('序时', '科目余额表', 'remembered'), {}, undefined, undefined],
    [
      'a confirmation made meanwhile stays',
      verdict('序时', '序时账', 'recognised'),
      { '["/d/序时.xlsx","S"]': { type: '序时账', requestId: 'mine' } },
      { type: '序时账', requestId: 'mine' },
      undefined,
    ],
  ])('%s', (_name, given, mapped, expected, unsure) => {
    const files = [row('序时', '序时账')];
    const after = afterVerdict(files, mapped, 't', given);
    expect(after[rowKey(files[0])]).toEqual(expected);
    expect(files[0].unsure).toEqual(unsure);
  });
});

describe('generationTypes and unsureLines', () => {
  const files = [row('余额', '科目余额表'), row('序时', '序时账', { unsure: ['第3列“借方”把握不足'] }), row('辅助', '辅助明细账')];
  const chosen = Object.fromEntries(files.map((file) => [rowKey(file), file.sheet_type]));
  const mapped = { [rowKey(files[0])]: { type: '科目余额表', requestId: 't', trust: 'remembered' as const } };

  it('takes the types chosen by the user and the trusted suggestions, not untouched unsure ones', () => {
    expect(generationTypes(chosen, {}, mapped)).toEqual({ [rowKey(files[0])]: '科目余额表' });
    expect(generationTypes(chosen, { [rowKey(files[2])]: '辅助明细账' }, mapped)).toEqual({
      [rowKey(files[0])]: '科目余额表',
      [rowKey(files[2])]: '辅助明细账',
    });
  });

  it('names each unsure sheet still to be set with what is unsure', () => {
    expect(unsureLines(files, mapped)).toEqual(['序时.xlsx（S，序时账）：第3列“借方”把握不足']);
  });
});
