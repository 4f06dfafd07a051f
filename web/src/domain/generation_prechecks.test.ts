import { describe, expect, it } from 'vitest';
import { generationBlocker, outputsExistQuestion, unmappedFilesMessage } from './generation_prechecks';

// File path → chosen type, one file per type given.
function chosen(...types: string[]): Record<string, string> {
  return Object.fromEntries(types.map((type, index) => [`/账套/文件${index + 1}.xlsx`, type]));
}

const BALANCE_MISSING = '科目余额表未检查到设置，请先设置对应关系！';
const JOURNAL_MISSING = '序时账未检查到设置，请先设置对应关系！';
const AUXILIARY_UNPAIRED = '辅助科目余额表、辅助明细账未检查到设置，必须同时存在或不存在，请先设置对应关系！';

describe('generationBlocker', () => {
  it.each([
    [[], BALANCE_MISSING],
    [['序时账', '辅助科目余额表', '辅助明细账'], BALANCE_MISSING],
    [['科目余额表', ''], JOURNAL_MISSING],
    [['科目余额表', '辅助科目余额表'], JOURNAL_MISSING],
    [['科目余额表', '序时账', '辅助科目余额表'], AUXILIARY_UNPAIRED],
    [['科目余额表', '序时账', '辅助明细账', '辅助明细账'], AUXILIARY_UNPAIRED],
    [['科目余额表', '序时账'], null],
    [['科目余额表', '序时账', '序时账', '辅助科目余额表', '辅助明细账', ''], null],
  ])('types %j -> %s', (types, message) => {
    expect(generationBlocker(chosen(...types))).toBe(message);
  });
});

describe('unmappedFilesMessage', () => {
  it('names each sheet by its label, or nothing when every typed sheet is mapped', () => {
    expect(unmappedFilesMessage([])).toBeNull();
    expect(unmappedFilesMessage(['2023序时账.xls', '分月.xlsx（二月）'])).toBe(
      '以下文件已选择类型但尚未设置对应关系：2023序时账.xls、分月.xlsx（二月）。请先设置对应关系，或清除它们的类型。',
    );
  });
});

describe('outputsExistQuestion', () => {
  it('names the files by name', () => {
    expect(outputsExistQuestion(['/out/前端数据-1.xlsx', '/out/前端数据-3.xlsx'])).toMatch(/^以下文件已存在：前端数据-1\.xlsx、前端数据-3\.xlsx。/);
  });
});
