// The in-page event bus shared by every page (mitt: handlers of a name in the
// order they subscribed, then the "*" handlers with the name and payload).
// The front end uses one name, "ableOK": one cleaning has ended.
import mitt from 'mitt';

/** One cleaning ended: the id it was sent with (null when it had none), and whether its table was stored. */
export interface CleaningEnd {
  requestId: string | null;
  ok: boolean;
}

type BusEvents = {
  ableOK: CleaningEnd;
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

/** Forgets unheard announcements: a fresh scan starts a new conversion. */
export function forgetUnheardAbleOk(): void {
  unheard = [];
}
