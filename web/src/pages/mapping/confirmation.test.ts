import { afterEach, describe, expect, it, vi } from 'vitest';
import { onAbleOk } from '@/bus';
import { showMessage } from '@/messages';
import { sendAfterPageChange } from './confirmation';

const calls = vi.hoisted(() => [] as { name: string; args: unknown }[]);
vi.mock('@/bridge', () => ({
  invoke: (name: string, args: unknown) => {
    calls.push({ name, args });
    return Promise.resolve(null);
  },
}));
vi.mock('@/messages', () => ({ showMessage: vi.fn() }));

afterEach(() => {
  calls.length = 0;
  vi.mocked(showMessage).mockClear();
});

describe('sending the confirmation after the change of page', () => {
  it('sends only once the page change and the tasks after it are over', async () => {
    let changed!: () => void;
    const pageChange = new Promise<void>((resolve) => (changed = resolve));
    const send = vi.fn(() => Promise.resolve());
    const sending = sendAfterPageChange(pageChange, { requestId: 'r1', handle: 'h1' }, send);
    await new Promise((resolve) => setTimeout(resolve, 0));
    expect(send).not.toHaveBeenCalled();
    changed();
    await sending;
    expect(send).toHaveBeenCalledOnce();
    expect(calls).toEqual([]);
  });

  it('on a refusal releases the sheet, tells the user and ends the cleaning as failed', async () => {
    const ends: unknown[] = [];
    const stop = onAbleOk((end) => ends.push(end));
    await sendAfterPageChange(Promise.resolve(), { requestId: 'r2', handle: 'h2' }, () => Promise.reject(new Error('句柄已释放')));
    stop();
    expect(calls).toEqual([{ name: 'release_sheet', args: { handle: 'h2' } }]);
    expect(showMessage).toHaveBeenCalledWith('error', 'Error: 句柄已释放');
    expect(ends).toEqual([{ requestId: 'r2', ok: false }]);
  });

  it('still sends when the navigation failed: the mapping was accepted', async () => {
    const send = vi.fn(() => Promise.resolve());
    await sendAfterPageChange(Promise.reject(new Error('navigation aborted')), { requestId: 'r3', handle: 'h3' }, send);
    expect(send).toHaveBeenCalledOnce();
  });
});
