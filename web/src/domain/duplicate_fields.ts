// Columns that hold the same field: shown red at once, before 确定 refuses them.
import type { ColumnObject } from './columns';
import { NOT_APPLICABLE } from './fields';

/** The positions of every column whose field another column holds too (不适用 and no field excepted). */
export function duplicatePositions(columns: readonly Pick<ColumnObject, 'title'>[]): Set<number> {
  const byField = new Map<string, number[]>();
  columns.forEach((column, position) => {
    if (column.title === '' || column.title === NOT_APPLICABLE) return;
    const positions = byField.get(column.title) ?? [];
    positions.push(position);
    byField.set(column.title, positions);
  });
  const duplicates = new Set<number>();
  for (const positions of byField.values()) {
    if (positions.length > 1) for (const position of positions) duplicates.add(position);
  }
  return duplicates;
}
