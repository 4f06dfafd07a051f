import { describe, expect, it } from 'vitest';
import { ROWS_PER_SLICE, argumentPieces, piecesLength } from './argument_text';

const noPause = async () => {};

function grid(rows: number): unknown[][] {
  return Array.from({ length: rows }, (_, index) => [`记-${index}`, index * 1.5, null, index % 2 === 0, '"引号"\\']);
}

describe('argumentPieces', () => {
  it.each([
    ['no members', {}],
    ['small members', { path: '/账套/序时账.xlsx', sheet: 'Sheet1', n: 3, ok: true, none: null }],
    ['an empty grid', { data: [] }],
    ['a grid of one slice', { data: grid(ROWS_PER_SLICE), columns: [{ title: '科目编号' }] }],
    ['a grid of one slice and one row', { data: grid(ROWS_PER_SLICE + 1) }],
    ['a grid of several slices before other members', { data: grid(ROWS_PER_SLICE * 2 + 7), clearing: { year: 2023 } }],
    ['undefined members are left out as JSON does', { data: grid(2), skipped: undefined }],
  ])('%s joins to what JSON.stringify writes', async (_name, args) => {
    const pieces = await argumentPieces(args, noPause);
    expect(pieces.join('')).toBe(JSON.stringify(args));
    expect(piecesLength(pieces)).toBe(JSON.stringify(args).length);
  });

  it('pauses once per slice of a long grid', async () => {
    let pauses = 0;
    await argumentPieces({ data: grid(ROWS_PER_SLICE * 3) }, async () => {
      pauses += 1;
    });
    expect(pauses).toBe(3);
  });
});
