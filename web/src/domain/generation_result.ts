// What the result view after generation shows, as plain functions: the title,
// the label of each status, an example's place in its sheet, and the folders
// of the files written.
import type { CheckExample, CheckStatus, GenerationChecks } from '@/bridge';

export const STATUS_LABEL: Record<CheckStatus, string> = { pass: '通过', warning: '警告', fail: '未通过' };
export const STATUS_TAG: Record<CheckStatus, 'success' | 'warning' | 'danger'> = {
  pass: 'success',
  warning: 'warning',
  fail: 'danger',
};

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
