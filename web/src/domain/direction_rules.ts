// The direction panel of the balance and auxiliary pages: which preset gives
// an account its side (借/贷) when the sheet has no 借贷方向 column, the
// user's overrides by code prefix, and what the back end's
// preview_directions answers. The rules themselves are the back end's
// (src/mapping/account_directions); the page only edits and shows them.
import type { DirectionPreviewReply, DirectionSource } from '../bridge/records';

export type DirectionPreset = 'firstDigit' | 'enterprise' | 'smallEnterprise';
export type Side = '借' | '贷';

export const DEFAULT_PRESET: DirectionPreset = 'firstDigit';

export const DIRECTION_PRESETS: readonly { value: DirectionPreset; label: string }[] = [
  { value: 'firstDigit', label: '按科目编号首位（下表）' },
  { value: 'enterprise', label: '企业会计准则科目表' },
  { value: 'smallEnterprise', label: '小企业会计准则科目表' },
];

// One row of the overrides editor; the prefix as typed.
export interface DirectionOverride {
  prefix: string;
  direction: Side;
}

// The same bounds the back end checks.
export const MAX_OVERRIDES = 500;
export const MAX_PREFIX_BYTES = 64;

export const SOURCE_LABELS: Record<DirectionSource, string> = {
  column: '列',
  preset: '预设',
  prefix: '前缀',
  name: '名称',
  none: '无',
};

export const isPreset = (value: unknown): value is DirectionPreset => DIRECTION_PRESETS.some((preset) => preset.value === value);

// The rows that are sent: prefixes without their surrounding spaces, empty
// rows left out (a row just added and not filled yet).
export function overridesToSend(rows: readonly DirectionOverride[]): DirectionOverride[] {
  return rows.map((row) => ({ prefix: row.prefix.trim(), direction: row.direction })).filter((row) => row.prefix !== '');
}

// What is wrong with each row of the editor ('' when nothing): a prefix
// given twice, too long, or more rows than are kept.
export function overrideProblems(rows: readonly DirectionOverride[]): string[] {
  const firstRow = new Map<string, number>();
  return rows.map((row, index) => {
    const prefix = row.prefix.trim();
    if (prefix === '') return '';
    if (index >= MAX_OVERRIDES) return `最多 ${MAX_OVERRIDES} 条`;
    if (new TextEncoder().encode(prefix).length > MAX_PREFIX_BYTES) return '前缀过长';
    const earlier = firstRow.get(prefix);
    if (earlier !== undefined) return `与第 ${earlier + 1} 行重复`;
    firstRow.set(prefix, index);
    return '';
  });
}

// The members the mapping requests and save_config carry; only what differs
// from the defaults, as the back end stores them.
export function directionMembers(
  preset: DirectionPreset,
  rows: readonly DirectionOverride[],
): { direction_preset?: DirectionPreset; direction_overrides?: DirectionOverride[] } {
  const overrides = overridesToSend(rows);
  return {
    ...(preset === DEFAULT_PRESET ? {} : { direction_preset: preset }),
    ...(overrides.length === 0 ? {} : { direction_overrides: overrides }),
  };
}

// A saved template's members, checked since the file may have been edited
// by hand: anything unreadable gives the default.
export function directionsFromTemplate(template: { direction_preset?: unknown; direction_overrides?: unknown }): {
  preset: DirectionPreset;
  overrides: DirectionOverride[];
} {
  const preset = isPreset(template.direction_preset) ? template.direction_preset : DEFAULT_PRESET;
  const saved = Array.isArray(template.direction_overrides) ? (template.direction_overrides as unknown[]) : [];
  const overrides = saved.flatMap((entry): DirectionOverride[] => {
    if (typeof entry !== 'object' || entry === null) return [];
    const { prefix, direction } = entry as Record<string, unknown>;
    if (typeof prefix !== 'string' || prefix === '' || (direction !== '借' && direction !== '贷')) return [];
    return [{ prefix, direction }];
  });
  return { preset, overrides };
}

// The line above the preview's list.
export function previewSummary(reply: DirectionPreviewReply, checkbox: boolean): string[] {
  if ('error' in reply) return [reply.error];
  const lines: string[] = [];
  if (reply.total === 0) {
    lines.push('保留的行中没有科目编号：请先选择“科目编号”列并设置剔除的行');
    return lines;
  }
  lines.push(
    reply.accounts.length < reply.total
      ? `共 ${reply.total} 个科目，仅列出前 ${reply.accounts.length} 个`
      : `共 ${reply.total} 个科目`,
  );
  if (reply.fromColumn) lines.push('表中已选择“借贷方向”列：确定时使用该列的方向，预设和前缀不起作用');
  else if (!checkbox) lines.push('尚未勾选“启用自定义科目借贷方向”：勾选后确定时按此方向处理');
  const missing = reply.accounts.filter((account) => account.direction === '').length;
  if (missing > 0) lines.push(`${missing} 个科目没有方向（编号不以 1–9 开头且无匹配的前缀）`);
  return lines;
}
