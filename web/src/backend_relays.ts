// Back-end events acted on once for the whole front end, whichever page is on
// screen: a cleaning's outcome usually arrives after its mapping page has been
// left. Registered once at start-up, never per page visit.
import { CLEANED_EVENTS, CLEANING_ERROR_EVENTS, listen, untag } from '@/bridge';
import { emitAbleOk, emitTrusted } from '@/bus';
import { showMessage } from '@/messages';

export function installBackendRelays(): void {
  for (const event of CLEANED_EVENTS) {
    listen(event, (envelope) => emitAbleOk({ requestId: untag(envelope.payload).requestId, ok: true }));
  }
  for (const event of CLEANING_ERROR_EVENTS) {
    listen(event, (envelope) => {
      const { requestId, payload } = untag(envelope.payload);
      showMessage('error', payload);
      // The failed cleaning no longer runs: release its readiness marker, or
      // "生成前端数据" would stay disabled for the rest of the conversion.
      emitAbleOk({ requestId, ok: false });
    });
  }
  listen('sheet_trusted', (envelope) => {
    const { requestId, payload } = untag(envelope.payload);
    emitTrusted({ requestId, verdict: payload });
  });
}
