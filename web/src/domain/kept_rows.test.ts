import { describe, expect, it } from 'vitest';
import { isKeptRow } from './kept_rows';

describe('isKeptRow', () => {
  it.each([
    [0, 10, 0, 0, true],
    [1, 10, 2, 0, false],
    [2, 10, 2, 0, true],
    [7, 10, 0, 3, false],
    [6, 10, 0, 3, true],
  ])('row %i of %i with %i/%i removed -> %s', (index, rows, before, after, kept) => {
    expect(isKeptRow(index, rows, before, after)).toBe(kept);
  });
});
