// The window's side of the transport: what reaches the message handler for
// small and large arguments. The handler is stubbed before the transport
// module is loaded, as the window installs it before the page runs.
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

type Message = Record<string, string>;

let sent: Message[];

beforeEach(() => {
  sent = [];
  vi.resetModules();
  vi.stubGlobal('window', {
    webkit: {
      messageHandlers: {
        tabrivo: {
          postMessage: async (message: Message) => {
            // The page's "ready" is not a call.
            if (message.ready === undefined) sent.push(message);
            return message.part !== undefined ? 'null' : JSON.stringify({ echoed: message.call });
          },
        },
      },
    },
  });
});

afterEach(() => vi.unstubAllGlobals());

function grid(rows: number): string[][] {
  return Array.from({ length: rows }, (_, index) => [`凭证-${index}`, '摘要'.repeat(20), String(index * 1.5)]);
}

describe('calls in the window', () => {
  it('sends a small argument inline with its call', async () => {
    const { callCommand } = await import('./transport');
    expect(await callCommand('read_excel_file', { path: '/账套/序时账.xlsx' })).toEqual({ echoed: 'read_excel_file' });
    expect(sent).toEqual([{ call: 'read_excel_file', args: '{"path":"/账套/序时账.xlsx"}' }]);
  });

  it.each([
    ['just over the inline limit', 2_000],
    ['several slices of rows', 25_007],
  ])('sends a large argument (%s) as parts, then the call naming them', async (_name, rows) => {
    const { callCommand } = await import('./transport');
    const args = { data: grid(rows), clearing: { year: 2023 } };
    expect(await callCommand('clear_voucher_data', args)).toEqual({ echoed: 'clear_voucher_data' });

    const call = sent.at(-1)!;
    const parts = sent.slice(0, -1);
    expect(parts.length).toBeGreaterThan(0);
    expect(call).toEqual({ call: 'clear_voucher_data', upload: parts[0].part });
    expect(parts.every((message) => message.part === call.upload)).toBe(true);
    expect(parts.map((message) => message.text).join('')).toBe(JSON.stringify(args));
  });

  it('gives every large call an upload of its own', async () => {
    const { callCommand } = await import('./transport');
    await callCommand('clear_balance_data', { data: grid(2_000) });
    await callCommand('clear_voucher_data', { data: grid(2_000) });
    const uploads = sent.filter((message) => message.call !== undefined).map((message) => message.upload);
    expect(new Set(uploads).size).toBe(2);
  });
});
