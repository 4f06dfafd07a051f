import { describe, expect, it } from 'vitest';
import type { CheckExample, CheckRecord, CheckStatus, GenerationChecks } from '@/bridge';
import { examplePlace, fileNameOf, groupChecks, moreCasesText, resultTitle, STATUS_LABEL, STATUS_TAG } from './generation_result';

const checks: GenerationChecks = {
  title: '文件已生成，但有2项检查未通过',
  counts: { passed: 9, warnings: 0, failed: 2, not_checked: 0 },
  checks: [],
  rows: [],
  outputs: ['/o/前端数据-1.xlsx'],
  report: '/o/前端数据-检查报告.html',
  report_error: null,
};

describe('the result view after generation', () => {
  it.each([
    [checks, false, '文件已生成，但有2项检查未通过'],
    [checks, true, '文件已生成，但有2项检查未通过'],
    [null, false, '文件已生成'],
    [null, true, '文件已生成，但数据有错误'],
  ])('titles the result from the checks, else from the finish (%#)', (given, warning, title) => {
    expect(resultTitle(given, warning)).toBe(title);
  });

  it.each([
    ['/o/a/序时账.xlsx', '序时账.xlsx'],
    ['C:\\o\\序时账.xlsx', '序时账.xlsx'],
    ['序时账.xlsx', '序时账.xlsx'],
  ])('names the file of %s', (path, name) => {
    expect(fileNameOf(path)).toBe(name);
  });

  it.each<[CheckExample, string]>([
    [{ file: '/o/序时账.xlsx', sheet: 'Sheet1', row: 12, code: '1001', amounts: '' }, '序时账.xlsx · Sheet1 · 第12行'],
    [{ file: '/o/科目余额表.xlsx', sheet: '科目余额表', row: 0, code: '', amounts: '' }, '科目余额表.xlsx · 科目余额表'],
    [{ file: '', sheet: '序时账', row: 3, code: '', amounts: '' }, '序时账 · 第3行'],
  ])('places an example in its sheet (%#)', (example, place) => {
    expect(examplePlace(example)).toBe(place);
  });

  const check = (id: string, status: CheckStatus): CheckRecord => ({
    id,
    status,
    title: id,
    finding: '',
    cases: 0,
    examples: [],
  });

  it.each<[string, CheckStatus[], [string, string[]][]]>([
    [
      'every status',
      ['pass', 'not_checked', 'fail', 'pass', 'warning', 'not_checked'],
      [
        ['未通过或需要注意', ['c2', 'c4']],
        ['未核对（没有可比较的数据）', ['c1', 'c5']],
        ['通过', ['c0', 'c3']],
      ],
    ],
    ['passes only', ['pass', 'pass'], [['通过', ['c0', 'c1']]]],
    ['nothing compared', ['not_checked'], [['未核对（没有可比较的数据）', ['c0']]]],
    ['no checks', [], []],
  ])('lists the checks that compared nothing apart from the passes: %s', (_name, statuses, groups) => {
    const listed = groupChecks(statuses.map((status, index) => check(`c${index}`, status)));
    expect(listed.map((group) => [group.heading, group.checks.map((c) => c.id)])).toEqual(groups);
  });

  it('labels not checked unlike a pass', () => {
    expect(STATUS_LABEL.not_checked).toBe('未核对');
    expect(STATUS_TAG.not_checked).not.toBe(STATUS_TAG.pass);
  });

  it('says when the examples are only the first ones', () => {
    expect(moreCasesText(45, 20)).toBe('共45处，列出前20处');
    expect(moreCasesText(3, 3)).toBe('');
  });
});
