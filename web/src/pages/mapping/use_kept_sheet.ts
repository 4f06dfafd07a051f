// A mapping page's sheet as the back end keeps it: opens it (open_sheet),
// shows its head as soon as it arrives and the rest as the read goes on,
// fetches the windows the grid scrolls to, and releases the handle when the
// page is left without "确定" (a confirmed sheet is released by the back end
// once its cleaning has the table).
import { onBeforeUnmount, ref, shallowRef } from 'vue';
import { invoke, untag } from '@/bridge';
import type { EventEnvelope, EventPayloads, MaybeTagged, SheetGrid, SheetOpened } from '@/bridge';
import { useBackendEvent } from '@/composables/use_backend_event';
import { newRequestId } from '@/domain/request_ids';
import { showMessage } from '@/messages';
import { virtualRows, type KeyedRow } from './grid_rows';
import { releaseRead, sendOpenSheet, takeOpening, type ReadEvent, type SheetToOpen } from './sheet_opening';
import { AHEAD_AFTER_MS, SheetWindows } from './sheet_windows';

export type { SheetToOpen } from './sheet_opening';

/** Rows `start` to `start + count` of a sheet (fewer at its end). */
export type RowSource = (start: number, count: number) => Promise<SheetGrid>;

export function useKeptSheet(
  source: SheetToOpen,
  handlers: {
    // The head has arrived: the page sets up its columns from it.
    opened(sheet: SheetOpened): void;
    // The sheet has now been read to its end.
    completed(): void;
    // The read failed (before or after the head arrived).
    failed(text: string): void;
  },
) {
  // This visit's read: events of an earlier visit's read (still running
  // when that page was left) are not this page's. Usually the click that
  // led here started it.
  const early = takeOpening(source);
  const requestId = early?.requestId ?? newRequestId();
  let handle: string | null = null;
  let windows: SheetWindows | null = null;
  let confirmed = false;
  let left = false;

  const rows = shallowRef<KeyedRow[]>(virtualRows(0, () => undefined));
  const rowCount = ref(0);
  const columnCount = ref(0);
  const complete = ref(false);

  // Several windows and progress events may land at once; the grid is given
  // one new view of the rows for all of them (a timer, not an animation
  // frame: those do not run in a window that is not shown).
  let refreshPending = false;
  function refresh(): void {
    if (refreshPending) return;
    refreshPending = true;
    setTimeout(() => {
      refreshPending = false;
      if (windows === null || left) return;
      const current = windows;
      rowCount.value = current.rowCount;
      complete.value = current.complete;
      rows.value = virtualRows(current.rowCount, (index) => current.row(index));
    }, 0);
  }

  const ofThisRead = <Payload>(tagged: MaybeTagged<Payload>): Payload | null => {
    const { requestId: id, payload } = untag(tagged);
    return id === requestId ? payload : null;
  };

  const fetchRows = (first: number, count: number) => {
    if (handle === null) return Promise.reject(new Error('no sheet'));
    return invoke('get_sheet_rows', { handle, first, count });
  };

  /** Rows of the sheet in any range, in as many calls as the back end's cell limit takes (not kept). */
  const readRows: RowSource = async (start, count) => {
    const grid = [];
    for (let first = start; first < start + count; ) {
      const reply = await fetchRows(first, start + count - first);
      if (reply.rows.length === 0) break;
      grid.push(...reply.rows);
      first += reply.rows.length;
    }
    return grid;
  };

  function release(): void {
    if (handle === null) return;
    void invoke('release_sheet', { handle }).catch(() => undefined);
    handle = null;
  }

  const onEvent: { [E in ReadEvent]: (envelope: EventEnvelope<EventPayloads[E]>) => void } = {
    sheet_opened: (envelope) => {
      const opened = ofThisRead(envelope.payload);
      if (opened === null || left) return;
      handle = opened.handle;
      windows = new SheetWindows(
        opened.head,
        opened.rows,
        opened.complete,
        fetchRows,
        { changed: refresh, failed: (text) => showMessage('error', text) },
        { columns: opened.columns, neighbours: 2, aheadAfterMs: AHEAD_AFTER_MS },
      );
      columnCount.value = opened.columns;
      rowCount.value = windows.rowCount;
      complete.value = opened.complete;
      const current = windows;
      rows.value = virtualRows(current.rowCount, (index) => current.row(index));
      handlers.opened(opened);
      if (opened.complete) handlers.completed();
    },
    sheet_progress: (envelope) => {
      const progress = ofThisRead(envelope.payload);
      if (progress === null || windows === null || progress.handle !== handle) return;
      const wasComplete = windows.complete;
      columnCount.value = Math.max(columnCount.value, progress.columns);
      windows.progress(progress.rows, progress.complete);
      if (progress.complete && !wasComplete) {
        // The grid's row count must be final before the page acts on the end.
        rowCount.value = windows.rowCount;
        complete.value = true;
        handlers.completed();
      }
    },
    read_excel_error: (envelope) => {
      const text = ofThisRead(envelope.payload);
      if (text === null) return;
      // A read failing after its head arrived has released its handle.
      handle = null;
      windows?.stop();
      handlers.failed(text);
    },
  };
  useBackendEvent('sheet_opened', onEvent.sheet_opened);
  useBackendEvent('sheet_progress', onEvent.sheet_progress);
  useBackendEvent('read_excel_error', onEvent.read_excel_error);

  if (early === null) {
    // Asked for at once, not once the page is mounted: the back end reads
    // while the page's first render (hundreds of ms on a loaded machine)
    // goes on. The listeners above are already in place for its events.
    sendOpenSheet(source, requestId);
  } else {
    // After the setup that called here (the page's handlers may use what it
    // returns), before any later event of the read.
    queueMicrotask(() => {
      for (const { event, envelope } of early.held) {
        if (!left) (onEvent[event] as (envelope: EventEnvelope<unknown>) => void)(envelope);
      }
    });
  }

  onBeforeUnmount(() => {
    left = true;
    windows?.stop();
    if (confirmed) return;
    if (handle !== null) {
      release();
      return;
    }
    // Left before the head arrived (or before the held events were taken):
    // its handle is released once it does.
    releaseRead(requestId, early?.held);
  });

  return {
    rows,
    rowCount,
    columnCount,
    complete,
    readRows,
    /** The handle of the sheet read so far, or null. */
    handle: () => handle,
    /** The grid shows rows first..last. */
    show(first: number, last: number): void {
      windows?.want(first, last);
    },
    /** The page sent the sheet's mapping: the back end releases it after the cleaning. */
    markConfirmed(): void {
      confirmed = true;
    },
  };
}
