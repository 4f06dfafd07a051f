import { describe, expect, it } from 'vitest';
import { fieldList } from '@/domain/fields';
import {
  addedFields,
  describeStep,
  filledElsewhere,
  moveStep,
  newStep,
  putStep,
  removeStep,
  stepProblem,
  stepsFromTemplate,
  targetFields,
  type Step,
} from './step_forms';

const journalTargets = targetFields('voucher', fieldList('voucher', ''));
const titles = ['记账时间', '凭证编号', '摘要', '金额', '方向'];

const fill: Step = { op: 'fillDown', columns: [0, 1] };
const split: Step = { op: 'splitByDirection', amount: 3, direction: 4, debit: ['借'], credit: ['贷'], into: ['借方发生额', '贷方发生额'] };
const drop: Step = { op: 'dropRows', column: 2, pattern: '合计|小计' };

describe('new steps', () => {
  it.each([
    ['splitByDirection', ['借方发生额', '贷方发生额']],
    ['splitVoucher', ['凭证种类', '凭证编号']],
    ['period', ['会计年', '会计月']],
  ] as const)('%s fills the usual fields the page offers', (op, into) => {
    expect(newStep(op, journalTargets)).toMatchObject({ op, into });
  });

  it('leaves a field the page does not offer to the user', () => {
    expect(newStep('period', ['会计月'])).toMatchObject({ into: ['', '会计月'] });
  });

  it('offers no 不适用 as a field to fill', () => {
    expect(journalTargets).not.toContain('不适用');
  });

  it('fills the item type name with a fixed value only where the page would derive it', () => {
    expect(newStep('constant', targetFields('auxiliary', fieldList('auxiliary', '余额分借贷两列')))).toMatchObject({ into: ['核算项目类型名称'] });
    expect(newStep('constant', journalTargets)).toMatchObject({ into: [''] });
  });
});

describe('a step in words', () => {
  it.each([
    [fill, '第1列“记账时间”、第2列“凭证编号”的空单元格取上一行的值'],
    [split, '第4列“金额”按第5列“方向”拆为“借方发生额”和“贷方发生额”（借：借；贷：贷）'],
    [drop, '删除第3列“摘要”符合“合计|小计”的行'],
    [{ op: 'keepRows', column: 7, equals: ['人民币', 'RMB'] } as Step, '只保留第8列等于“人民币”、“RMB”的行'],
    [{ op: 'dropRows', column: 0, empty: true } as Step, '删除第1列“记账时间”为空的行'],
    [{ op: 'constant', value: '客户', into: ['核算项目类型名称'] } as Step, '“核算项目类型名称”一律为“客户”'],
  ])('%j', (step, text) => {
    expect(describeStep(step, titles)).toBe(text);
  });
});

describe('what keeps a step from being sent', () => {
  it.each([
    [fill, null],
    [{ op: 'fillDown', columns: [] } as Step, '请至少选择一列'],
    [{ ...split, direction: 3 } as Step, '金额列和方向列不能是同一列'],
    [{ ...split, credit: [] } as Step, '请填写借方和贷方的方向文字'],
    [{ op: 'keepRows', column: 1, equals: [] } as Step, '请至少填写一个要比较的文字'],
    [{ op: 'dropRows', column: 1, pattern: '' } as Step, '请填写正则表达式'],
    [{ op: 'constant', value: '', into: ['凭证种类'] } as Step, '请填写固定值'],
    [{ op: 'period', column: 1, into: ['会计年', ''] } as Step, '请选择生成的字段'],
    [{ op: 'period', column: 1, into: ['会计月', '会计月'] } as Step, '生成的字段不能重复'],
  ])('%j', (step, problem) => {
    expect(stepProblem(step)).toBe(problem);
  });
});

describe('the list', () => {
  const steps = [fill, split, drop];

  it('moves a step up and down, and not past the ends', () => {
    expect(moveStep(steps, 1, -1)).toEqual([split, fill, drop]);
    expect(moveStep(steps, 1, 1)).toEqual([fill, drop, split]);
    expect(moveStep(steps, 0, -1)).toEqual(steps);
    expect(moveStep(steps, 2, 1)).toEqual(steps);
  });

  it('removes, replaces and adds without changing the list it was given', () => {
    expect(removeStep(steps, 0)).toEqual([split, drop]);
    expect(putStep(steps, 2, fill)).toEqual([fill, split, fill]);
    expect(putStep(steps, 3, fill)).toEqual([fill, split, drop, fill]);
    expect(steps).toEqual([fill, split, drop]);
  });

  it('knows the fields other steps fill and the columns the steps add', () => {
    expect([...filledElsewhere(steps, 0)]).toEqual(['借方发生额', '贷方发生额']);
    expect(filledElsewhere(steps, 1).size).toBe(0);
    expect(addedFields(steps)).toEqual(['借方发生额', '贷方发生额']);
  });
});

describe('steps of a saved template', () => {
  it.each([
    ['a template without steps', undefined, []],
    ['steps that are not a list', { op: 'fillDown' }, []],
    ['steps kept in order', [fill, drop], [fill, drop]],
    ['records without a known op left out', [fill, { op: 'sortRows' }, 'x', drop], [fill, drop]],
  ])('%s', (_, saved, steps) => {
    expect(stepsFromTemplate(saved)).toEqual(steps);
  });
});
