// What the workflow page says about each listed sheet: whether its mapping
// still has to be set (and, where trust_sheet found something unsure, what),
// was confirmed in this conversion, or is taken over unseen from a layout the
// program remembers or a recognition it is sure of. Generation's checks
// decide what may be generated; this only tells the user where each sheet stands.
import type { ConfirmedMappings } from './confirmed_mappings';
import { isSheetType } from './conversion_kinds';

export type FileStateKind =
  /** Unreadable: the row's own reason says why. */
  | 'unreadable'
  /** No sheet type chosen: the sheet is left out of the output. */
  | 'untyped'
  /** A sheet type without a mapping confirmed or trusted for it. */
  | 'toSet'
  /** The mapping for the chosen type was confirmed on its page. */
  | 'confirmed'
  /** The mapping last confirmed for this layout, taken over unseen. */
  | 'recognised'
  /** The recognition's proposal, sure of every part, taken over unseen. */
  | 'proposed';

export interface FileState {
  kind: FileStateKind;
  label: string;
  tag: 'info' | 'warning' | 'success' | 'primary' | 'danger';
}

export const FILE_STATES: Record<FileStateKind, FileState> = {
  unreadable: { kind: 'unreadable', label: '无法读取', tag: 'danger' },
  untyped: { kind: 'untyped', label: '未选择类型', tag: 'info' },
  toSet: { kind: 'toSet', label: '待设置', tag: 'warning' },
  confirmed: { kind: 'confirmed', label: '已确认', tag: 'success' },
  recognised: { kind: 'recognised', label: '已识别（沿用上次设置）', tag: 'primary' },
  proposed: { kind: 'proposed', label: '已识别', tag: 'primary' },
};

/** The hover text of each state; a sheet to set names what is unsure. */
export function fileStateHint(state: FileState, unsure: readonly string[] = []): string {
  switch (state.kind) {
    case 'toSet':
      return unsure.length > 0 ? `请打开“设置对应关系”确认：${unsure.join('；')}` : '请打开“设置对应关系”设置';
    case 'recognised':
      return '与上次确认的文件格式相同，生成时沿用上次的设置；如需修改请打开“设置对应关系”';
    case 'proposed':
      return '自动识别的各项均有把握，生成时直接使用；如需修改请打开“设置对应关系”';
    default:
      return '';
  }
}

export interface FileStateRow {
  key: string;
  type: string;
  unreadable: boolean;
}

/** The state of one sheet, from the mappings confirmed or trusted in this conversion. */
export function fileState(row: FileStateRow, mapped: ConfirmedMappings): FileState {
  if (row.unreadable) return FILE_STATES.unreadable;
  if (!isSheetType(row.type)) return FILE_STATES.untyped;
  // A confirmation or trust for another type says nothing about this one.
  const mapping = mapped[row.key];
  if (mapping?.type !== row.type) return FILE_STATES.toSet;
  if (mapping.trust === 'remembered') return FILE_STATES.recognised;
  if (mapping.trust === 'recognised') return FILE_STATES.proposed;
  return FILE_STATES.confirmed;
}
