// The in-page event bus shared by every page (mitt: handlers of a name in the
// order they subscribed, then the "*" handlers with the name and payload).
// The front end uses two names: "ableOK", one cleaning has ended, and
// "trusted", trust_sheet's verdict on a sheet nobody opened.
import mitt from 'mitt';
import type { SheetTrusted } from '@/bridge/records';

/** One cleaning ended: the id it was sent with (null when it had none), and whether its table was stored. */
export interface CleaningEnd {
  requestId: string | null;
  ok: boolean;
}

/** trust_sheet's verdict, with the id the call was sent with. */
export interface TrustVerdict {
  requestId: string | null;
  verdict: SheetTrusted;
}

type BusEvents = {
  ableOK: CleaningEnd;
  trusted: TrustVerdict;
};

export const bus = mitt<BusEvents>();

// An "ableOK" emitted while no page listens (the cleaning finished before its
// mapping page had returned to the workflow page) would otherwise be lost and
// leave a readiness marker that nothing removes; it waits here instead.
let unheard: CleaningEnd[] = [];

/** Announces one ended cleaning. */
export function emitAbleOk(end: CleaningEnd): void {
  if ((bus.all.get('ableOK')?.length ?? 0) === 0) {
    unheard.push(end);
    return;
  }
  bus.emit('ableOK', end);
}

/**
 * Subscribes to "ableOK"; announcements nobody heard are handed to the new
 * handler first. Returns the function that unsubscribes.
 */
export function onAbleOk(handler: (end: CleaningEnd) => void): () => void {
  bus.on('ableOK', handler);
  const waiting = unheard;
  unheard = [];
  for (const end of waiting) handler(end);
  return () => bus.off('ableOK', handler);
}

// Verdicts arrive like cleaning ends, often while a mapping page is shown:
// they wait the same way for the workflow page.
let unheardVerdicts: TrustVerdict[] = [];

/** Announces one trust_sheet verdict. */
export function emitTrusted(verdict: TrustVerdict): void {
  if ((bus.all.get('trusted')?.length ?? 0) === 0) {
    unheardVerdicts.push(verdict);
    return;
  }
  bus.emit('trusted', verdict);
}

/** Subscribes to "trusted"; verdicts nobody heard come first. Returns the function that unsubscribes. */
export function onTrusted(handler: (verdict: TrustVerdict) => void): () => void {
  bus.on('trusted', handler);
  const waiting = unheardVerdicts;
  unheardVerdicts = [];
  for (const verdict of waiting) handler(verdict);
  return () => bus.off('trusted', handler);
}

/** Forgets unheard announcements: a fresh scan starts a new conversion. */
export function forgetUnheardAbleOk(): void {
  unheard = [];
  unheardVerdicts = [];
}
