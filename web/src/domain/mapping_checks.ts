import { NOT_APPLICABLE, requiredFields, type FieldOption } from './fields';
import { MSG_COLUMN_WITHOUT_FIELD, MSG_DUPLICATE_FIELD, MSG_MISSING_REQUIRED, MSG_NOT_IN_LIST } from './messages';

export interface MappingCheckResult {
  // Messages to show, in order; empty when the mapping may be sent.
  messages: string[];
  // Column positions to mark red.
  red: number[];
}

// The mapping checks every page runs first on 确定; the first failing check
// stops the confirmation.
export function checkMapping(fields: readonly FieldOption[], titles: readonly string[]): MappingCheckResult {
  if (titles.some((t) => t === '')) {
    return { messages: [MSG_COLUMN_WITHOUT_FIELD], red: [] };
  }

  const mapped = new Set(titles);
  const missing = requiredFields(fields).filter((f) => !mapped.has(f));
  if (missing.length > 0) {
    return { messages: [MSG_MISSING_REQUIRED + missing.join('、')], red: [] };
  }

  const counts = new Map<string, number>();
  for (const t of titles) counts.set(t, (counts.get(t) ?? 0) + 1);
  const duplicated = positions(titles, (t) => t !== NOT_APPLICABLE && (counts.get(t) ?? 0) > 1);
  if (duplicated.length > 0) {
    return { messages: [MSG_DUPLICATE_FIELD], red: duplicated };
  }

  // A part of a field name passes, as the recognition may leave one.
  const outside = positions(titles, (t) => !fields.some((f) => f.value.includes(t)));
  if (outside.length > 0) {
    return { messages: outside.map(() => MSG_NOT_IN_LIST), red: outside };
  }
  return { messages: [], red: [] };
}

function positions(titles: readonly string[], pick: (title: string) => boolean): number[] {
  const result: number[] = [];
  titles.forEach((t, i) => {
    if (pick(t)) result.push(i);
  });
  return result;
}
