// The rows of a sheet the back end keeps, as a mapping page sees them: the
// head it was sent with the handle, and windows of rows fetched as the grid
// scrolls. Only a bounded number of windows is kept (least recently used
// go first), so the page's memory does not grow with the sheet, nor with
// its width: a window of a wide sheet holds fewer rows.
import type { SheetRows } from '@/bridge';
import type { SheetGrid, SheetRow } from '@/domain/sheet_grid';

export type FetchRows = (first: number, count: number) => Promise<SheetRows>;

export interface WindowOptions {
  // Rows per fetched window; a window is fetched whole. By default as many
  // as fit in WINDOW_CELLS cells of the sheet's width.
  windowSize?: number;
  // The sheet's column count when it was opened.
  columns?: number;
  // Windows kept besides the head.
  keptWindows?: number;
  // Windows fetched ahead on each side of what the grid shows, once its own
  // rows are here and no fetch is under way: scrolling on then shows rows at
  // once instead of after a round trip.
  neighbours?: number;
  // How long the grid must stand still before a window is fetched ahead, so
  // a jump elsewhere never waits behind one.
  aheadAfterMs?: number;
}

export interface WindowEvents {
  // Rows arrived or the row count changed: what the grid shows is stale.
  changed(): void;
  // A fetch was refused (a released handle, a failed call).
  failed(text: string): void;
}

export const WINDOW_SIZE = 500;
export const KEPT_WINDOWS = 40;
// The grid stands still this long: it is read, not scrolled through.
export const AHEAD_AFTER_MS = 250;
// Cells per window: well below what the back end gives in one reply, so a
// sheet that gains columns as it is read still gets its windows whole.
export const WINDOW_CELLS = 50_000;

/** Rows per window for a sheet this wide: at most WINDOW_SIZE, at least one. */
export function windowRowsFor(columns: number): number {
  return Math.max(1, Math.min(WINDOW_SIZE, Math.floor(WINDOW_CELLS / Math.max(1, columns))));
}

export class SheetWindows {
  private size: number;
  readonly keptWindows: number;
  private readonly neighbours: number;
  private readonly aheadAfterMs: number;
  private aheadTimer: ReturnType<typeof setTimeout> | undefined;
  private rowsRead: number;
  private readComplete: boolean;
  // Window index → its rows; Map order is the order of last use.
  private readonly windows = new Map<number, SheetGrid>();
  private readonly fetching = new Set<number>();
  private stopped = false;
  // Replies to fetches made before the windows were cut anew are dropped.
  private generation = 0;
  // What the grid shows: fetched once the read gets there.
  private shown: [number, number] = [0, -1];

  constructor(
    private readonly head: SheetGrid,
    rows: number,
    complete: boolean,
    private readonly fetchRows: FetchRows,
    private readonly events: WindowEvents,
    { columns = 0, windowSize = windowRowsFor(columns), keptWindows = KEPT_WINDOWS, neighbours = 0, aheadAfterMs = 0 }: WindowOptions = {},
  ) {
    this.size = windowSize;
    this.keptWindows = keptWindows;
    // Never so many that fetching ahead evicts what the grid shows.
    this.neighbours = Math.max(0, Math.min(neighbours, Math.floor((keptWindows - 1) / 4)));
    this.aheadAfterMs = aheadAfterMs;
    this.rowsRead = Math.max(rows, head.length);
    this.readComplete = complete;
  }

  get windowSize(): number {
    return this.size;
  }

  get rowCount(): number {
    return this.rowsRead;
  }

  get complete(): boolean {
    return this.readComplete;
  }

  /** Rows held besides the head (what bounds the page's memory). */
  get heldRows(): number {
    let held = 0;
    for (const rows of this.windows.values()) held += rows.length;
    return held;
  }

  /** The read went on: more rows (or the end) are known. */
  progress(rows: number, complete: boolean): void {
    if (rows === this.rowsRead && complete === this.readComplete) return;
    this.rowsRead = Math.max(this.rowsRead, rows);
    this.readComplete = complete;
    this.events.changed();
    // The grid may stand where the read had not yet come.
    this.want(...this.shown);
  }

  /** The row if it is here; undefined while it has not been fetched. */
  row(index: number): SheetRow | undefined {
    if (index < this.head.length) return this.head[index];
    const rows = this.windows.get(this.windowOf(index));
    return rows?.[index - this.windowOf(index) * this.windowSize];
  }

  /**
   * The grid shows rows first..last: fetches the windows among them that are
   * missing or were fetched before the read had reached their end.
   */
  want(first: number, last: number): void {
    if (this.stopped) return;
    this.shown = [first, last];
    const from = Math.max(first, this.head.length);
    const end = Math.min(last, this.rowsRead - 1);
    for (let index = this.windowOf(from); from <= end && index * this.windowSize <= end; index++) {
      const rows = this.windows.get(index);
      if (rows !== undefined) {
        // Used again: it moves to the end of the eviction order.
        this.windows.delete(index);
        this.windows.set(index, rows);
      }
      const start = index * this.windowSize;
      const short = rows !== undefined && rows.length < Math.min(this.windowSize, this.rowsRead - start);
      if ((rows === undefined || short) && !this.fetching.has(index)) void this.fetch(index);
    }
    this.scheduleAhead();
  }

  /** The page is left: answers of fetches still under way are dropped. */
  stop(): void {
    this.stopped = true;
    clearTimeout(this.aheadTimer);
    this.windows.clear();
  }

  private windowOf(index: number): number {
    return Math.floor(index / this.windowSize);
  }

  private async fetch(index: number): Promise<void> {
    const generation = this.generation;
    const first = index * this.windowSize;
    this.fetching.add(index);
    try {
      const reply = await this.fetchRows(first, this.windowSize);
      if (this.stopped || generation !== this.generation) return;
      if (reply.rows.length < this.windowSize && first + reply.rows.length < reply.rowsRead) {
        // The back end cut the reply although it had the rows (the sheet
        // grew wider than it was when opened): windows that size would be
        // asked for again and again, so all windows become as small.
        this.cutWindows(Math.max(1, reply.rows.length));
        return;
      }
      this.windows.delete(index);
      this.windows.set(index, reply.rows);
      this.evict();
      this.rowsRead = Math.max(this.rowsRead, reply.rowsRead);
      this.readComplete = reply.complete;
      this.events.changed();
    } catch (error) {
      if (this.stopped) return;
      // The handle is gone for good: every later fetch would fail alike.
      this.stopped = true;
      this.events.failed(String(error));
    } finally {
      if (generation === this.generation) this.fetching.delete(index);
    }
    this.scheduleAhead();
  }

  private scheduleAhead(): void {
    if (this.neighbours === 0) return;
    clearTimeout(this.aheadTimer);
    if (this.aheadAfterMs === 0) {
      this.fetchAhead();
      return;
    }
    this.aheadTimer = setTimeout(() => this.fetchAhead(), this.aheadAfterMs);
  }

  // The windows beside the shown ones, nearest first, while nothing else is fetched.
  private fetchAhead(): void {
    if (this.stopped || this.fetching.size > 0 || this.shown[1] < this.shown[0]) return;
    const firstShown = this.windowOf(this.shown[0]);
    const lastShown = this.windowOf(this.shown[1]);
    for (let step = 1; step <= this.neighbours; step++) {
      for (const index of [lastShown + step, firstShown - step]) {
        const start = index * this.windowSize;
        if (index < 0 || start + this.windowSize <= this.head.length || start >= this.rowsRead) continue;
        if (this.windows.has(index)) continue;
        void this.fetch(index);
        // One at a time: the grid's own fetches are never queued behind these.
        return;
      }
    }
  }

  private cutWindows(size: number): void {
    this.size = size;
    this.generation++;
    this.windows.clear();
    this.fetching.clear();
    this.events.changed();
    this.want(...this.shown);
  }

  private evict(): void {
    for (const index of this.windows.keys()) {
      if (this.windows.size <= this.keptWindows) return;
      this.windows.delete(index);
    }
  }
}
