import { describe, expect, it } from 'vitest';
import type { DirectionPreviewReply } from '../bridge/records';
import {
  MAX_OVERRIDES,
  directionMembers,
  directionsFromTemplate,
  overrideProblems,
  overridesToSend,
  previewSummary,
  type DirectionOverride,
} from './direction_rules';

const row = (prefix: string, direction: '借' | '贷' = '借'): DirectionOverride => ({ prefix, direction });

describe('the overrides editor', () => {
  it('sends trimmed prefixes and leaves out empty rows', () => {
    expect(overridesToSend([row(' 1231 ', '贷'), row(''), row('  '), row('6602')])).toEqual([row('1231', '贷'), row('6602')]);
  });

  it.each<[string, DirectionOverride[], string[]]>([
    ['distinct prefixes', [row('1231'), row('12')], ['', '']],
    ['a prefix given twice, spaces aside', [row('1231'), row('6602'), row(' 1231')], ['', '', '与第 1 行重复']],
    ['empty rows are no problem', [row(''), row('')], ['', '']],
    ['a prefix longer than the back end keeps', [row('1'.repeat(65)), row('科'.repeat(22))], ['前缀过长', '前缀过长']],
  ])('%s', (_name, rows, problems) => {
    expect(overrideProblems(rows)).toEqual(problems);
  });

  it('flags rows past the most the back end keeps', () => {
    const rows = Array.from({ length: MAX_OVERRIDES + 1 }, (_, i) => row(String(i + 1)));
    expect(overrideProblems(rows).at(-1)).toBe(`最多 ${MAX_OVERRIDES} 条`);
  });
});

describe('directionMembers', () => {
  it.each<[string, Parameters<typeof directionMembers>, ReturnType<typeof directionMembers>]>([
    ['the defaults send nothing', ['firstDigit', [row('')]], {}],
    ['a chart preset', ['smallEnterprise', []], { direction_preset: 'smallEnterprise' }],
    ['overrides with the default preset', ['firstDigit', [row('1231', '贷')]], { direction_overrides: [row('1231', '贷')] }],
  ])('%s', (_name, args, members) => {
    expect(directionMembers(...args)).toEqual(members);
  });
});

describe('directionsFromTemplate', () => {
  it.each<[string, Record<string, unknown>, ReturnType<typeof directionsFromTemplate>]>([
    ['saved before presets', {}, { preset: 'firstDigit', overrides: [] }],
    [
      'a saved preset and overrides',
      { direction_preset: 'enterprise', direction_overrides: [{ prefix: '6602', direction: '贷' }] },
      { preset: 'enterprise', overrides: [row('6602', '贷')] },
    ],
    [
      'members edited by hand into something else',
      { direction_preset: '小企业', direction_overrides: [{ prefix: '', direction: '贷' }, { prefix: '1', direction: 'C' }, 'x', null, { prefix: '2', direction: '贷' }] },
      { preset: 'firstDigit', overrides: [row('2', '贷')] },
    ],
    ['overrides not a list', { direction_overrides: { prefix: '1' } }, { preset: 'firstDigit', overrides: [] }],
  ])('%s', (_name, template, expected) => {
    expect(directionsFromTemplate(template)).toEqual(expected);
  });
});

describe('previewSummary', () => {
  const accounts = (directions: string[]) =>
    directions.map((direction, i) => ({ code: String(1001 + i), name: '', direction, source: 'preset' as const }));
  it.each<[string, DirectionPreviewReply, boolean, string[]]>([
    ['all listed, checkbox on', { total: 2, fromColumn: false, accounts: accounts(['借', '贷']) }, true, ['共 2 个科目']],
    [
      'a long list is cut, and the checkbox is still off',
      { total: 5000, fromColumn: false, accounts: accounts(['借', '贷']) },
      false,
      ['共 5000 个科目，仅列出前 2 个', '尚未勾选“启用自定义科目借贷方向”：勾选后确定时按此方向处理'],
    ],
    [
      'the sheet has its own direction column',
      { total: 1, fromColumn: true, accounts: accounts(['借']) },
      false,
      ['共 1 个科目', '表中已选择“借贷方向”列：确定时使用该列的方向，预设和前缀不起作用'],
    ],
    [
      'codes without a direction are counted',
      { total: 2, fromColumn: false, accounts: accounts(['', '借']) },
      true,
      ['共 2 个科目', '1 个科目没有方向（编号不以 1–9 开头且无匹配的前缀）'],
    ],
    ['no codes in the kept rows', { total: 0, fromColumn: false, accounts: [] }, true, ['保留的行中没有科目编号：请先选择“科目编号”列并设置剔除的行']],
    ['a refusal is shown as it is', { error: '数据整理第 1 步“向下填充”的“columns”必须是至少有一个列号的列表' }, true, ['数据整理第 1 步“向下填充”的“columns”必须是至少有一个列号的列表']],
  ])('%s', (_name, reply, checkbox, lines) => {
    expect(previewSummary(reply, checkbox)).toEqual(lines);
  });
});
