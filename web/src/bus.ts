// The in-page event bus shared by every page (mitt: handlers of a name in the
// order they subscribed, then the "*" handlers with the name and payload).
// The front end uses one name, "ableOK": one cleaning has finished.
import mitt from 'mitt';

type BusEvents = {
  ableOK: string;
};

export const bus = mitt<BusEvents>();

// An "ableOK" emitted while no page listens (the cleaning finished before its
// mapping page had returned to the workflow page) would otherwise be lost and
// leave a readiness marker that nothing removes; it waits here instead.
let unheard = 0;

/** Announces one finished cleaning. */
export function emitAbleOk(): void {
  if ((bus.all.get('ableOK')?.length ?? 0) === 0) {
    unheard += 1;
    return;
  }
  bus.emit('ableOK', '1');
}

/**
 * Subscribes to "ableOK"; announcements nobody heard are handed to the new
 * handler first. Returns the function that unsubscribes.
 */
export function onAbleOk(handler: (value: string) => void): () => void {
  bus.on('ableOK', handler);
  for (; unheard > 0; unheard -= 1) handler('1');
  return () => bus.off('ableOK', handler);
}

/** Forgets unheard announcements: a fresh scan starts a new conversion. */
export function forgetUnheardAbleOk(): void {
  unheard = 0;
}
