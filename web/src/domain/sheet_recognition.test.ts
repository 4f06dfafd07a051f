import { describe, expect, it } from 'vitest';
import type { SheetRecognition } from '@/bridge/records';
import { buildColumns } from './columns';
import { completedAfterNum, presetProposalText, proposedPreset, recognizedClearing, recognizedColumns, unsureHint } from './sheet_recognition';

const reply = (changes: Partial<SheetRecognition> = {}): SheetRecognition => ({
  columns: [
    { field: '科目编号', label: '必选', confidence: 0.97, unsure: false, why: '表头“科目编码”' },
    { field: '借方发生额', label: '必选', confidence: 0.52, unsure: true, why: '表头“借方”' },
    { field: '不适用', label: '其他', confidence: 0.9, unsure: false, why: '' },
  ],
  headerRows: [2],
  before_num: 3,
  after_num: 1,
  keywords: '合计#总计',
  column_name: '科目名称',
  year: 2023,
  complete: true,
  messages: [],
  ...changes,
});

describe('recognizedColumns', () => {
  it('takes each proposal and marks the unsure ones with why and how sure', () => {
    const columns = recognizedColumns(buildColumns([['科目编码', '借方', '备注', '多出']]), reply());
    expect(columns.map((c) => [c.title, c.label, c.unsure])).toEqual([
      ['科目编号', '必选', undefined],
      ['借方发生额', '必选', '表头“借方”（把握 52%）。点“?”确认，或另选字段'],
      ['不适用', '其他', undefined],
      // A position the reply does not cover keeps its first-row text.
      ['多出', '', undefined],
    ]);
  });

  it('drops an earlier unsure mark and red mark when the proposal is sure', () => {
    const marked = buildColumns([['a']]).map((c) => ({ ...c, repeat: true, unsure: 'old' }));
    const [column] = recognizedColumns(marked, reply());
    expect(column.repeat).toBe(false);
    expect('unsure' in column).toBe(false);
  });
});

describe('unsureHint', () => {
  it.each([
    ['表头“余额”', 0.456, '表头“余额”（把握 46%）。点“?”确认，或另选字段'],
    ['', 0.3, '自动识别（把握 30%）。点“?”确认，或另选字段'],
    ['x', 1.7, 'x（把握 100%）。点“?”确认，或另选字段'],
    ['x', -1, 'x（把握 0%）。点“?”确认，或另选字段'],
  ])('%s at %f', (why, confidence, text) => {
    expect(unsureHint(why, confidence)).toBe(text);
  });
});

describe('recognizedClearing', () => {
  it('proposes every parameter the reply names', () => {
    expect(recognizedClearing(reply())).toEqual({ before_num: 3, after_num: 1, keywords: '合计#总计', column_name: '科目名称', year: 2023 });
  });

  it('leaves the page value wherever the reply has null', () => {
    expect(recognizedClearing(reply({ before_num: null, after_num: null, column_name: null, keywords: '', year: null }))).toEqual({});
  });
});

describe('completedAfterNum', () => {
  it.each<[string, number | null, number | null, number | null, number | null]>([
    ['takes the count found at the end', 7, 0, 0, 7],
    ['keeps a count the user typed meanwhile', 7, 0, 2, null],
    ['keeps the page value when the reply has none', null, 0, 0, null],
  ])('%s', (_name, afterNum, shown, current, expected) => {
    expect(completedAfterNum(reply({ after_num: afterNum }), shown, current)).toBe(expected);
  });
});

describe('proposedPreset', () => {
  const enterprise = { preset: 'enterprise', title: '企业会计准则科目表', sure: true, why: '编号 6602 管理费用只在企业会计准则中' };
  it.each<[string, Partial<SheetRecognition>, 'balance' | 'voucher' | 'auxiliary', string | null]>([
    ['a balance without a 方向 column takes the proposed preset', { directionPreset: enterprise }, 'balance', 'enterprise'],
    ['a sheet that gives its directions proposes none', { directionPreset: null }, 'balance', null],
    ['an older reply without the member', {}, 'balance', null],
    ['another page never takes it', { directionPreset: enterprise }, 'auxiliary', null],
    ['a preset the page does not know', { directionPreset: { ...enterprise, preset: 'other' } }, 'balance', null],
  ])('%s', (_name, changes, page, expected) => {
    expect(proposedPreset(reply(changes), page)?.preset ?? null).toBe(expected);
  });

  it('shows why, and marks an unsure preset as a proposal to check', () => {
    const sure = proposedPreset(reply({ directionPreset: enterprise }), 'balance')!;
    expect(presetProposalText(sure)).toBe('已按识别选择：编号 6602 管理费用只在企业会计准则中');
    expect(presetProposalText({ ...sure, sure: false })).toBe('建议（请核对）：编号 6602 管理费用只在企业会计准则中');
  });
});
