// The 数据整理 steps as the mapping page edits them: the same records a job
// file's "steps" holds (the back end reads, checks and applies them), each
// op's Chinese name, a new step's defaults, one line that tells what a step
// does, and the list edits of the panel. Columns are the sheet's 0-based
// column numbers; the page shows them by number and title.
import type { FieldOption, PageKind } from '@/domain/fields';
import { NOT_APPLICABLE } from '@/domain/fields';

export type StepOp =
  | 'fillDown'
  | 'splitByDirection'
  | 'splitCodeName'
  | 'splitVoucher'
  | 'keepRows'
  | 'dropRows'
  | 'constant'
  | 'period';

export interface FillDownStep {
  op: 'fillDown';
  columns: number[];
}
export interface SplitByDirectionStep {
  op: 'splitByDirection';
  amount: number;
  direction: number;
  debit: string[];
  credit: string[];
  into: [string, string];
}
export interface SplitColumnStep {
  op: 'splitCodeName' | 'splitVoucher' | 'period';
  column: number;
  into: [string, string];
}
export type RowFilterStep = {
  op: 'keepRows' | 'dropRows';
  column: number;
} & ({ equals: string[] } | { empty: boolean } | { pattern: string });
export interface ConstantStep {
  op: 'constant';
  value: string;
  into: [string];
}
export type Step = FillDownStep | SplitByDirectionStep | SplitColumnStep | RowFilterStep | ConstantStep;

export const OP_NAMES: Record<StepOp, string> = {
  fillDown: '向下填充',
  splitByDirection: '按方向拆分金额',
  splitCodeName: '拆分科目编码与名称',
  splitVoucher: '拆分凭证字号',
  keepRows: '保留行',
  dropRows: '删除行',
  constant: '固定值',
  period: '会计期间',
};

export const STEP_OPS = Object.keys(OP_NAMES) as StepOp[];

// The fields an op fills, in the order of its "into", as the job syntax
// names them; a page that lacks one leaves the choice to the user.
const DEFAULT_INTO: Partial<Record<StepOp, string[]>> = {
  splitByDirection: ['借方发生额', '贷方发生额'],
  splitCodeName: ['科目编号', '科目名称'],
  splitVoucher: ['凭证种类', '凭证编号'],
  period: ['会计年', '会计月'],
  constant: ['核算项目类型名称'],
};

// What the auxiliary pages derive from their 核算项目类型 parameters unless a
// step fills it (the back end's is_derived_field).
const DERIVED_FIELDS: Partial<Record<PageKind, readonly string[]>> = {
  auxiliary: ['核算项目类型编号', '核算项目类型名称'],
  subsidiary: ['核算项目类型编号', '核算项目类型名称'],
};

/** The fields a step may fill on this page: the page's list without 不适用, and what the page would derive. */
export function targetFields(page: PageKind, fields: readonly FieldOption[]): string[] {
  return [...fields.map((field) => field.value).filter((value) => value !== NOT_APPLICABLE), ...(DERIVED_FIELDS[page] ?? [])];
}

/** A new step of `op` with the usual choices filled in (fields among `targets`), to be completed in its form. */
export function newStep(op: StepOp, targets: readonly string[]): Step {
  const into = (count: number) => {
    const wanted = DEFAULT_INTO[op] ?? [];
    return Array.from({ length: count }, (_, i) => (targets.includes(wanted[i] ?? '') ? wanted[i] : ''));
  };
  switch (op) {
    case 'fillDown':
      return { op, columns: [] };
    case 'splitByDirection':
      return { op, amount: 0, direction: 0, debit: ['借'], credit: ['贷'], into: into(2) as [string, string] };
    case 'splitCodeName':
    case 'splitVoucher':
    case 'period':
      return { op, column: 0, into: into(2) as [string, string] };
    case 'keepRows':
    case 'dropRows':
      return { op, column: 0, equals: [] };
    case 'constant':
      return { op, value: '', into: into(1) as [string] };
  }
}

/** 第3列“日期”: a column as the panel names it (numbered from 1, as on screen). */
export function columnName(column: number, titles: readonly string[]): string {
  const title = titles[column];
  return title === undefined || title === '' ? `第${column + 1}列` : `第${column + 1}列“${title}”`;
}

function words(list: readonly string[]): string {
  return list.map((word) => `“${word}”`).join('、');
}

/** One line that says what the step does, for the panel's list. */
export function describeStep(step: Step, titles: readonly string[]): string {
  const name = (column: number) => columnName(column, titles);
  switch (step.op) {
    case 'fillDown':
      return `${step.columns.map(name).join('、') || '（未选列）'}的空单元格取上一行的值`;
    case 'splitByDirection':
      return `${name(step.amount)}按${name(step.direction)}拆为“${step.into[0]}”和“${step.into[1]}”（借：${step.debit.join('/')}；贷：${step.credit.join('/')}）`;
    case 'splitCodeName':
    case 'splitVoucher':
    case 'period':
      return `${name(step.column)}拆为“${step.into[0]}”和“${step.into[1]}”`;
    case 'constant':
      return `“${step.into[0]}”一律为“${step.value}”`;
    case 'keepRows':
    case 'dropRows': {
      const verb = step.op === 'keepRows' ? '只保留' : '删除';
      if ('equals' in step) return `${verb}${name(step.column)}等于${words(step.equals)}的行`;
      if ('empty' in step) return `${verb}${name(step.column)}${step.empty ? '为空' : '不为空'}的行`;
      return `${verb}${name(step.column)}符合“${step.pattern}”的行`;
    }
  }
}

/**
 * What keeps a step from being sent, in the page's words, or null. The back
 * end checks again (columns beyond the sheet, fields of another sheet type,
 * patterns) and names the step if it refuses.
 */
export function stepProblem(step: Step): string | null {
  if (step.op === 'fillDown' && step.columns.length === 0) return '请至少选择一列';
  if (step.op === 'splitByDirection') {
    if (step.amount === step.direction) return '金额列和方向列不能是同一列';
    if (step.debit.length === 0 || step.credit.length === 0) return '请填写借方和贷方的方向文字';
  }
  if ((step.op === 'keepRows' || step.op === 'dropRows') && 'equals' in step && step.equals.length === 0) {
    return '请至少填写一个要比较的文字';
  }
  if ((step.op === 'keepRows' || step.op === 'dropRows') && 'pattern' in step && step.pattern === '') {
    return '请填写正则表达式';
  }
  if (step.op === 'constant' && step.value === '') return '请填写固定值';
  if ('into' in step) {
    if (step.into.some((field) => field === '')) return '请选择生成的字段';
    if (new Set(step.into).size !== step.into.length) return '生成的字段不能重复';
  }
  return null;
}

/** Fields an earlier step already fills: no two steps may fill the same field. */
export function filledElsewhere(steps: readonly Step[], except: number): Set<string> {
  const filled = new Set<string>();
  steps.forEach((step, index) => {
    if (index !== except && 'into' in step) step.into.forEach((field) => filled.add(field));
  });
  return filled;
}

/** The list with step `index` moved by `delta` (−1 up, +1 down); unchanged at the ends. */
export function moveStep(steps: readonly Step[], index: number, delta: -1 | 1): Step[] {
  const target = index + delta;
  const moved = [...steps];
  if (index < 0 || index >= steps.length || target < 0 || target >= steps.length) return moved;
  [moved[index], moved[target]] = [moved[target], moved[index]];
  return moved;
}

export function removeStep(steps: readonly Step[], index: number): Step[] {
  return steps.filter((_, i) => i !== index);
}

/** The list with step `index` replaced, or `step` added at the end when `index` is beyond it. */
export function putStep(steps: readonly Step[], index: number, step: Step): Step[] {
  const put = [...steps];
  if (index >= 0 && index < steps.length) put[index] = step;
  else put.push(step);
  return put;
}

/** The fields the steps add as columns after the sheet's own, in order. */
export function addedFields(steps: readonly Step[]): string[] {
  return steps.flatMap((step) => ('into' in step ? [...step.into] : []));
}

function isObject(value: unknown): value is Record<string, unknown> {
  return typeof value === 'object' && value !== null && !Array.isArray(value);
}

/**
 * The steps of a saved template: none when it has no "steps" (templates
 * saved before there were steps), and only records with a known op — a
 * hand-edited step the back end would refuse is left for it to name.
 */
export function stepsFromTemplate(saved: unknown): Step[] {
  if (!Array.isArray(saved)) return [];
  return saved.filter((step): step is Step => isObject(step) && STEP_OPS.includes(step.op as StepOp)).map((step) => structuredClone(step));
}
