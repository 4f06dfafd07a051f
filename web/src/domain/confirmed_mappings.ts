// Which listed sheets have a confirmed mapping in this conversion: sheet key
// (sheet_key.ts: file path and sheet name) → the sheet type it was confirmed
// for and the id of the cleaning "确定" sent. A failed cleaning or a changed
// sheet type takes the entry away again, so "生成前端数据" can name every
// typed sheet the output would leave out. A sheet nobody opened whose
// mapping trust_sheet trusted (remembered for its layout, or recognised with
// certainty) and cleaned counts the same, with how it was trusted.
import { isSheetType } from './conversion_kinds';

export type Trust = 'remembered' | 'recognised';

export interface ConfirmedMapping {
  type: string;
  requestId: string;
  /** Set when the mapping was trusted unseen rather than confirmed on its page. */
  trust?: Trust;
}

export type ConfirmedMappings = Readonly<Record<string, ConfirmedMapping>>;

export function withConfirmed(mappings: ConfirmedMappings, key: string, type: string, requestId: string): Record<string, ConfirmedMapping> {
  return { ...mappings, [key]: { type, requestId } };
}

export function withTrusted(
  mappings: ConfirmedMappings,
  key: string,
  type: string,
  requestId: string,
  trust: Trust,
): Record<string, ConfirmedMapping> {
  return { ...mappings, [key]: { type, requestId, trust } };
}

/** After the cleaning `requestId` failed: the file it belonged to is no longer mapped (unless confirmed again since). */
export function withoutFailedCleaning(mappings: ConfirmedMappings, requestId: string): Record<string, ConfirmedMapping> {
  return Object.fromEntries(Object.entries(mappings).filter(([, mapping]) => mapping.requestId !== requestId));
}

/** After the sheet's type changed: its mapping must be set again. */
export function withoutFile(mappings: ConfirmedMappings, key: string): Record<string, ConfirmedMapping> {
  return Object.fromEntries(Object.entries(mappings).filter(([mapped]) => mapped !== key));
}

/** Sheets given a sheet type without a mapping confirmed for that type, in the order given. */
export function unmappedFiles(chosenTypes: Readonly<Record<string, string>>, mappings: ConfirmedMappings): string[] {
  return Object.entries(chosenTypes)
    .filter(([key, type]) => isSheetType(type) && mappings[key]?.type !== type)
    .map(([key]) => key);
}

export function isConfirmedMappings(value: unknown): value is Record<string, ConfirmedMapping> {
  return (
    typeof value === 'object' &&
    value !== null &&
    !Array.isArray(value) &&
    Object.values(value).every(
      (mapping) =>
        typeof mapping === 'object' &&
        mapping !== null &&
        typeof mapping.type === 'string' &&
        typeof mapping.requestId === 'string' &&
        (mapping.trust === undefined || mapping.trust === 'remembered' || mapping.trust === 'recognised'),
    )
  );
}
