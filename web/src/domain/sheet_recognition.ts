// What a mapping page takes from recognize_sheet: a field per column (with
// the marks of the unsure ones), the parameters it proposes, and whether to
// ask again for the rows to drop at the end once the read is complete.
import type { ClearingBalance, SheetRecognition } from '../bridge/records';
import { withoutUnsure, type ColumnObject } from './columns';
import { isPreset, type DirectionPreset } from './direction_rules';
import type { PageKind } from './fields';

export type { SheetRecognition };

/** The tooltip of a column whose proposal is unsure: why, and how sure. */
export function unsureHint(why: string, confidence: number): string {
  const percent = Math.round(Math.min(Math.max(confidence, 0), 1) * 100);
  return `${why === '' ? '自动识别' : why}（把握 ${percent}%）。点“?”确认，或另选字段`;
}

/** The columns with the proposed fields; positions the reply does not cover keep theirs. */
export function recognizedColumns(columns: readonly ColumnObject[], reply: SheetRecognition): ColumnObject[] {
  return columns.map((column, position) => {
    const proposal = reply.columns[position];
    if (proposal === undefined) return column;
    const marked = { ...column, title: proposal.field, label: proposal.label, repeat: false };
    if (proposal.unsure) return { ...marked, unsure: unsureHint(proposal.why, proposal.confidence) };
    return withoutUnsure(marked);
  });
}

type ProposedParameters = Partial<Pick<ClearingBalance, 'before_num' | 'after_num' | 'keywords' | 'column_name' | 'year'>>;

/** The parameters the reply proposes; a null member leaves the page's value. */
export function recognizedClearing(reply: SheetRecognition): ProposedParameters {
  const changes: ProposedParameters = {};
  if (reply.before_num !== null) changes.before_num = reply.before_num;
  if (reply.after_num !== null) changes.after_num = reply.after_num;
  if (reply.column_name !== null) {
    changes.column_name = reply.column_name;
    changes.keywords = reply.keywords;
  }
  if (reply.year !== null) changes.year = reply.year;
  return changes;
}

/**
 * The after_num to take from the second reply, asked once the read was
 * complete; null keeps the page's value: the reply has none, or the user
 * typed a count after the first proposal (`shown`).
 */
export function completedAfterNum(reply: SheetRecognition, shown: number | null, current: number | null): number | null {
  if (reply.after_num === null || current !== shown) return null;
  return reply.after_num;
}

/** The direction preset proposed for a balance without a 方向 column, with why and how sure. */
export interface PresetProposal {
  preset: DirectionPreset;
  title: string;
  sure: boolean;
  why: string;
}

/**
 * The preset the balance page pre-selects, with 启用自定义科目借贷方向 ticked,
 * so 确定 is accepted at once; null where the sheet gives its directions,
 * on the other pages, or for a preset the page does not know.
 */
export function proposedPreset(reply: SheetRecognition, page: PageKind): PresetProposal | null {
  const proposal = reply.directionPreset;
  if (page !== 'balance' || proposal === undefined || proposal === null || !isPreset(proposal.preset)) return null;
  return { preset: proposal.preset, title: proposal.title, sure: proposal.sure, why: proposal.why };
}

/** The line under the preset selector: what was chosen and why; unsure, a proposal to check. */
export function presetProposalText(proposal: PresetProposal): string {
  return proposal.sure ? `已按识别选择：${proposal.why}` : `建议（请核对）：${proposal.why}`;
}
