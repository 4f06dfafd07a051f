// Listens to a back-end event while the page is shown.
import { onBeforeUnmount } from 'vue';
import { listen } from '@/bridge';
import type { EventEnvelope, EventName, EventPayloads } from '@/bridge';

export function useBackendEvent<K extends EventName>(event: K, handler: (envelope: EventEnvelope<EventPayloads[K]>) => void): void {
  const stop = listen(event, handler);
  onBeforeUnmount(stop);
}
