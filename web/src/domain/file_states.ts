// What the workflow page says about each listed sheet: whether its mapping
// still has to be set, was confirmed in this conversion, or is taken over
// from a layout the program knows. Generation's checks decide what may be
// generated; this only tells the user where each sheet stands.
import type { ConfirmedMappings } from './confirmed_mappings';
import { isSheetType } from './conversion_kinds';

export type FileStateKind =
  /** Unreadable: the row's own reason says why. */
  | 'unreadable'
  /** No sheet type chosen: the sheet is left out of the output. */
  | 'untyped'
  /** A sheet type without a mapping confirmed for it. */
  | 'toSet'
  /** The mapping for the chosen type was confirmed on its page. */
  | 'confirmed'
  /**
   * A remembered or confidently recognised reading the user has not opened:
   * it goes into the output as it is. Nothing produces it yet; the
   * recognition that trusts known layouts fills `recognised` below.
   */
  | 'recognised';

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
};

export interface FileStateRow {
  key: string;
  type: string;
  unreadable: boolean;
}

/**
 * The state of one sheet. `recognised`: the sheets whose reading is
 * trusted without opening their page, by key and the type it is for.
 */
export function fileState(
  row: FileStateRow,
  mapped: ConfirmedMappings,
  recognised: Readonly<Record<string, string>> = {},
): FileState {
  if (row.unreadable) return FILE_STATES.unreadable;
  if (!isSheetType(row.type)) return FILE_STATES.untyped;
  // A confirmation or recognition for another type says nothing about this one.
  if (mapped[row.key]?.type === row.type) return FILE_STATES.confirmed;
  if (recognised[row.key] === row.type) return FILE_STATES.recognised;
  return FILE_STATES.toSet;
}
