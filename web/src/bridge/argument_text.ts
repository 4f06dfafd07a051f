// The JSON text of a command's arguments, written in pieces so that a grid of
// half a million rows never blocks the page for seconds: a long array member
// is stringified a slice of rows at a time, with a pause between slices in
// which the page can paint and take input. The pieces joined are exactly
// JSON.stringify(args).

/** Rows stringified between two pauses. */
export const ROWS_PER_SLICE = 10_000;

type Pause = () => Promise<void>;

const nextTask: Pause = () => new Promise((resolve) => setTimeout(resolve, 0));

/** The pieces of JSON.stringify(args); long array members come in slices. */
export async function argumentPieces(args: object, pause: Pause = nextTask): Promise<string[]> {
  const pieces: string[] = [];
  let separator = '{';
  for (const [key, value] of Object.entries(args)) {
    if (value === undefined || typeof value === 'function' || typeof value === 'symbol') continue;
    pieces.push(separator + JSON.stringify(key) + ':');
    separator = ',';
    if (!Array.isArray(value) || value.length <= ROWS_PER_SLICE) {
      pieces.push(JSON.stringify(value));
      continue;
    }
    for (let start = 0; start < value.length; start += ROWS_PER_SLICE) {
      const slice = JSON.stringify(value.slice(start, start + ROWS_PER_SLICE));
      // "[a,b]" of each slice joined into one "[a,b,c,d]".
      const inner = slice.slice(1, -1);
      const open = start === 0 ? '[' : ',';
      const close = start + ROWS_PER_SLICE >= value.length ? ']' : '';
      pieces.push(open + inner + close);
      await pause();
    }
  }
  pieces.push(separator === '{' ? '{}' : '}');
  return pieces;
}

/** Total length of the pieces, in UTF-16 code units as String.length counts. */
export function piecesLength(pieces: readonly string[]): number {
  return pieces.reduce((total, piece) => total + piece.length, 0);
}
