// What the result view after generation shows, as plain functions: the title,
// the label of each status, the checks grouped by what they found, an
// example's place in its sheet, and the folders of the files written.
import type { CheckExample, CheckRecord, CheckStatus, GenerationChecks } from '@/bridge';

export const STATUS_LABEL: Record<CheckStatus, string> = {
  pass: '通过',
  warning: '警告',
  fail: '未通过',
  not_checked: '未核对',
};
export const STATUS_TAG: Record<CheckStatus, 'success' | 'warning' | 'danger' | 'info'> = {
  pass: 'success',
  warning: 'warning',
  fail: 'danger',
  not_checked: 'info',
};

export interface CheckGroup {
  /** The group's heading. */
  heading: string;
  checks: CheckRecord[];
}

/**
 * The checks as the view lists them: those that failed or warn first, then
 * those that compared nothing, apart from the passes so that they never read
 * as one, then the passes. Empty groups are left out; each keeps the run's order.
 */
export function groupChecks(checks: CheckRecord[]): CheckGroup[] {
  const groups: CheckGroup[] = [
    { heading: '未通过或需要注意', checks: checks.filter((check) => check.status === 'fail' || check.status === 'warning') },
    { heading: '未核对（没有可比较的数据）', checks: checks.filter((check) => check.status === 'not_checked') },
    { heading: '通过', checks: checks.filter((check) => check.status === 'pass') },
  ];
  return groups.filter((group) => group.checks.length > 0);
}

/** The view's title: the checks' verdict, or the finish text's when no checks arrived. */
export function resultTitle(checks: GenerationChecks | null, finishIsWarning: boolean): string {
  if (checks !== null) return checks.title;
  return finishIsWarning ? '文件已生成，但数据有错误' : '文件已生成';
}

/** The last part of a path, whichever separator it uses. */
export function fileNameOf(path: string): string {
  const parts = path.split(/[\\/]/);
  return parts[parts.length - 1] ?? path;
}

/** "序时账.xlsx · Sheet1 · 第12行", leaving out what is unknown. */
export function examplePlace(example: CheckExample): string {
  const parts = [fileNameOf(example.file), example.sheet];
  if (example.row > 0) parts.push(`第${example.row}行`);
  return parts.filter((part) => part !== '').join(' · ');
}

/** "共45处，列出前20处" when the list is cut, else the empty text. */
export function moreCasesText(cases: number, listed: number): string {
  return cases > listed ? `共${cases}处，列出前${listed}处` : '';
}
