// "确定" sends the mapping (confirm_mapping) only once the workflow page has
// been built: the cleaning it starts keeps both cores busy, and the change of
// page, built beside it, held the window several times as long as on its
// own. The sending outlives the mapping page, so a refusal is told on the
// workflow page the way a failed cleaning is: a message, and the end of the
// cleaning announced as failed so its readiness marker goes.
import { invoke } from '@/bridge';
import { emitAbleOk } from '@/bus';
import { showMessage } from '@/messages';

const nextTask = () => new Promise<void>((resolve) => setTimeout(resolve, 0));

/**
 * Sends the confirmation after `pageChange` (the router's promise) and the
 * two tasks PageSwitch takes to put the new page up. `handle` is the sheet
 * the mapping was made on: kept for the cleaning, released if it is refused.
 */
export async function sendAfterPageChange(
  pageChange: Promise<unknown>,
  confirmation: { requestId: string; handle: string },
  send: () => Promise<unknown>,
): Promise<void> {
  await pageChange.catch(() => undefined);
  await nextTask();
  await nextTask();
  try {
    await send();
  } catch (error) {
    void invoke('release_sheet', { handle: confirmation.handle }).catch(() => undefined);
    showMessage('error', String(error));
    emitAbleOk({ requestId: confirmation.requestId, ok: false });
  }
}
