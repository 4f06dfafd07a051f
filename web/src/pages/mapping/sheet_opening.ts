// A mapping page's sheet is asked for on the click that leads to the page,
// not in the page's setup: between the two the workflow page is taken down
// (a quarter of a second with a long file table on a busy machine), and the
// back end can read meanwhile. The read's events that arrive before the page
// takes the opening over are held for it.
import { invoke, listen, untag } from '@/bridge';
import type { EventEnvelope, MaybeTagged, SheetOpened } from '@/bridge';
import { newRequestId } from '@/domain/request_ids';
import { showMessage } from '@/messages';

export interface SheetToOpen {
  path: string;
  sheet: string;
  sheetType: string;
  conversion?: number;
}

// The events of a read, in the order they came.
export const READ_EVENTS = ['sheet_opened', 'sheet_progress', 'read_excel_error'] as const;
export type ReadEvent = (typeof READ_EVENTS)[number];
export interface HeldEvent {
  event: ReadEvent;
  envelope: EventEnvelope<unknown>;
}

/** An opening a page took over: its read's request id and the events held until then. */
export interface TakenOpening {
  requestId: string;
  held: HeldEvent[];
}

interface Opening extends TakenOpening {
  source: SheetToOpen;
  stopHolding(): void;
}

let pending: Opening | null = null;

const isOfRead = (requestId: string, payload: unknown) => untag(payload as MaybeTagged<unknown>).requestId === requestId;

/** Sends open_sheet for the sheet under this read's request id. */
export function sendOpenSheet(source: SheetToOpen, requestId: string): void {
  invoke('open_sheet', {
    path: source.path,
    sheet: source.sheet,
    sheetType: source.sheetType,
    requestId,
    ...(source.conversion === undefined ? {} : { conversion: source.conversion }),
  }).catch((error) => showMessage('error', String(error)));
}

/**
 * The sheet of a read nobody shows is released: now if its head has come,
 * else once it does (a failed read has nothing to release).
 */
export function releaseRead(requestId: string, held: readonly HeldEvent[] = []): void {
  const release = (opened: SheetOpened) => void invoke('release_sheet', { handle: opened.handle }).catch(() => undefined);
  // A read failing after its head arrived has released its handle itself.
  if (held.some(({ event }) => event === 'read_excel_error')) return;
  const opened = held.find(({ event }) => event === 'sheet_opened');
  if (opened !== undefined) {
    release(untag(opened.envelope.payload as MaybeTagged<SheetOpened>).payload);
    return;
  }
  const stopOpened = listen('sheet_opened', (envelope) => {
    if (!isOfRead(requestId, envelope.payload)) return;
    stop();
    release(untag(envelope.payload).payload);
  });
  const stopFailed = listen('read_excel_error', (envelope) => {
    if (isOfRead(requestId, envelope.payload)) stop();
  });
  const stop = () => {
    stopOpened();
    stopFailed();
  };
}

const sameSheet = (a: SheetToOpen, b: SheetToOpen) =>
  a.path === b.path && a.sheet === b.sheet && a.sheetType === b.sheetType && a.conversion === b.conversion;

/** The click on "设置对应关系": the sheet's read starts now (an earlier opening nobody took is released). */
export function startOpening(source: SheetToOpen): void {
  abandonPending();
  const requestId = newRequestId();
  const held: HeldEvent[] = [];
  const stops = READ_EVENTS.map((event) =>
    listen(event, (envelope) => {
      if (isOfRead(requestId, envelope.payload)) held.push({ event, envelope });
    }),
  );
  pending = { requestId, held, source, stopHolding: () => stops.forEach((stop) => stop()) };
  sendOpenSheet(source, requestId);
}

/**
 * The page of `source` takes over the opening started for it: null when none
 * was (the page was reached another way, or for another sheet; such an
 * opening is released).
 */
export function takeOpening(source: SheetToOpen): TakenOpening | null {
  const opening = pending;
  pending = null;
  if (opening === null) return null;
  opening.stopHolding();
  if (!sameSheet(opening.source, source)) {
    releaseRead(opening.requestId, opening.held);
    return null;
  }
  return { requestId: opening.requestId, held: opening.held };
}

function abandonPending(): void {
  const opening = pending;
  pending = null;
  if (opening === null) return;
  opening.stopHolding();
  releaseRead(opening.requestId, opening.held);
}
