// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { createApp, defineComponent, h } from 'vue';
import type { SheetOpened } from '@/bridge';
import { startOpening, takeOpening } from './sheet_opening';
import { useKeptSheet, type SheetToOpen } from './use_kept_sheet';

// The bridge as the back end drives it: calls are recorded and answered by
// `replies`, events are sent by the test.
const bridge = vi.hoisted(() => ({
  calls: [] as { name: string; args: Record<string, unknown> }[],
  listeners: new Map<string, Set<(envelope: { payload: unknown }) => void>>(),
  replies: {} as Record<string, (args: Record<string, unknown>) => unknown>,
  rowsRead: 0,
  // The most rows get_sheet_rows gives a call (the back end's cell limit).
  mostRows: Infinity,
}));

vi.mock('@/bridge', async () => {
  const events = await import('@/bridge/events');
  return {
    untag: events.untag,
    invoke: (name: string, args: Record<string, unknown>) => {
      bridge.calls.push({ name, args });
      const reply = bridge.replies[name];
      return reply ? Promise.resolve().then(() => reply(args)) : Promise.resolve(null);
    },
    listen: (event: string, handler: (envelope: { payload: unknown }) => void) => {
      const set = bridge.listeners.get(event) ?? new Set();
      set.add(handler);
      bridge.listeners.set(event, set);
      return () => set.delete(handler);
    },
  };
});
vi.mock('@/messages', () => ({ showMessage: vi.fn() }));

function send(event: string, payload: unknown): void {
  for (const handler of [...(bridge.listeners.get(event) ?? [])]) handler({ payload });
}

const calls = (name: string) => bridge.calls.filter((call) => call.name === name).map((call) => call.args);
const settle = () => new Promise((resolve) => setTimeout(resolve, 30));

function head(rows: number, columns = 2): SheetOpened['head'] {
  return Array.from({ length: rows }, (_, i) => Array.from({ length: columns }, (_, c) => (c === 0 ? i : `r${i}`)));
}

const JOURNAL: SheetToOpen = { path: '/books/序时账.xlsx', sheet: 'Sheet1', sheetType: '序时账', conversion: 7 };

// Mounts a page using the sheet; what its handlers saw and the sheet's state.
function mountPage(source: SheetToOpen = JOURNAL) {
  const seen = { opened: 0, completed: 0, failures: [] as string[] };
  let sheet!: ReturnType<typeof useKeptSheet>;
  const Page = defineComponent({
    setup() {
      sheet = useKeptSheet(
        source,
        {
          opened: () => seen.opened++,
          completed: () => seen.completed++,
          failed: (text) => seen.failures.push(text),
        },
      );
      return () => h('div');
    },
  });
  const app = createApp(Page);
  app.mount(document.createElement('div'));
  const requestId = calls('open_sheet').at(-1)?.requestId as string;
  return { seen, sheet: () => sheet, requestId, leave: () => app.unmount() };
}

beforeEach(() => {
  // An opening a test left untaken is dropped.
  takeOpening({ path: '', sheet: '', sheetType: '' });
  bridge.calls.length = 0;
  bridge.listeners.clear();
  bridge.rowsRead = 0;
  bridge.mostRows = Infinity;
  bridge.replies = {
    get_sheet_rows: ({ first, count }) => ({
      first,
      rows: head(Number(first) + Math.min(Number(count), bridge.mostRows)).slice(Number(first)),
      rowsRead: bridge.rowsRead,
      complete: false,
    }),
  };
});

afterEach(() => {
  vi.restoreAllMocks();
});

describe('useKeptSheet', () => {
  it('opens the sheet naming its read and conversion, and takes only its own events', async () => {
    const page = mountPage();
    expect(calls('open_sheet')).toEqual([
      { path: '/books/序时账.xlsx', sheet: 'Sheet1', sheetType: '序时账', requestId: page.requestId, conversion: 7 },
    ]);
    // An earlier visit's read, and an untagged one, are not this page's.
    send('sheet_opened', { requestId: 'earlier', payload: { handle: 'h0', columns: 2, rows: 9, complete: true, head: head(9) } });
    send('sheet_opened', { handle: 'h0', columns: 2, rows: 9, complete: true, head: head(9) });
    send('read_excel_error', { requestId: 'earlier', payload: '读取失败' });
    expect(page.seen).toEqual({ opened: 0, completed: 0, failures: [] });

    send('sheet_opened', { requestId: page.requestId, payload: { handle: 'h1', columns: 2, rows: 500, complete: false, head: head(500) } });
    expect(page.seen.opened).toBe(1);
    expect(page.sheet().rowCount.value).toBe(500);
    expect([...page.sheet().rows.value[499]]).toEqual([499, 'r499']);
    page.leave();
  });

  it('asks for the sheet before the page first renders, so the read overlaps the render', () => {
    let callsAtRender = -1;
    const Page = defineComponent({
      setup() {
        useKeptSheet({ path: '/books/序时账.xlsx', sheet: 'Sheet1', sheetType: '序时账' }, { opened() {}, completed() {}, failed() {} });
        return () => {
          if (callsAtRender < 0) callsAtRender = calls('open_sheet').length;
          return h('div');
        };
      },
    });
    const app = createApp(Page);
    app.mount(document.createElement('div'));
    expect(callsAtRender).toBe(1);
    app.unmount();
  });

  it('grows with the read, fetches what the grid shows and reports the end once', async () => {
    const page = mountPage();
    send('sheet_opened', { requestId: page.requestId, payload: { handle: 'h1', columns: 2, rows: 500, complete: false, head: head(500) } });
    const progress = (rows: number, complete: boolean, columns = 2) =>
      send('sheet_progress', { requestId: page.requestId, payload: { handle: 'h1', rows, columns, complete } });
    bridge.rowsRead = 3000;
    progress(3000, false, 3);
    // Another handle's progress (a replaced read) changes nothing.
    send('sheet_progress', { requestId: page.requestId, payload: { handle: 'h0', rows: 9000, columns: 2, complete: true } });
    page.sheet().show(2400, 2420);
    await settle();
    expect(calls('get_sheet_rows')).toEqual([{ handle: 'h1', first: 2000, count: 500 }]);
    expect(page.sheet().rowCount.value).toBe(3000);
    expect(page.sheet().columnCount.value).toBe(3);
    expect([...page.sheet().rows.value[2410]]).toEqual([2410, 'r2410']);
    expect(page.seen.completed).toBe(0);
    progress(5000, true);
    progress(5000, true);
    expect(page.seen.completed).toBe(1);
    expect(page.sheet().complete.value).toBe(true);
    page.leave();
  });

  it('reads any range in as many calls as the back end cuts it into', async () => {
    const page = mountPage();
    send('sheet_opened', { requestId: page.requestId, payload: { handle: 'h1', columns: 2, rows: 12000, complete: true, head: head(500) } });
    bridge.rowsRead = 12000;
    bridge.mostRows = 5000;
    const rows = await page.sheet().readRows(1000, 7000);
    expect(rows).toHaveLength(7000);
    expect(rows[6999]).toEqual([7999, 'r7999']);
    expect(calls('get_sheet_rows').map(({ first, count }) => [first, count])).toEqual([[1000, 7000], [6000, 2000]]);
    page.leave();
  });

  it.each([
    { name: 'left after the head arrived', headFirst: true },
    { name: 'left before the head arrived', headFirst: false },
  ])('releases the sheet when the page is $name without 确定', async ({ headFirst }) => {
    const page = mountPage();
    const opened = { requestId: page.requestId, payload: { handle: 'h1', columns: 2, rows: 5, complete: true, head: head(5) } };
    if (headFirst) send('sheet_opened', opened);
    page.leave();
    if (!headFirst) send('sheet_opened', opened);
    await settle();
    expect(calls('release_sheet')).toEqual([{ handle: 'h1' }]);
    // Once released, later events of that read find no one listening.
    send('sheet_opened', opened);
    await settle();
    expect(calls('release_sheet')).toHaveLength(1);
    expect(page.seen.opened).toBe(headFirst ? 1 : 0);
  });

  it('leaves a confirmed sheet to the back end, and a failed read has nothing to release', async () => {
    const confirmed = mountPage();
    send('sheet_opened', { requestId: confirmed.requestId, payload: { handle: 'h1', columns: 2, rows: 5, complete: true, head: head(5) } });
    confirmed.sheet().markConfirmed();
    confirmed.leave();

    const failed = mountPage();
    send('sheet_opened', { requestId: failed.requestId, payload: { handle: 'h2', columns: 2, rows: 500, complete: false, head: head(500) } });
    send('read_excel_error', { requestId: failed.requestId, payload: '序时账.xlsx 读取失败：文件已损坏' });
    expect(failed.seen.failures).toEqual(['序时账.xlsx 读取失败：文件已损坏']);
    expect(failed.sheet().handle()).toBeNull();
    failed.leave();
    await settle();
    expect(calls('release_sheet')).toEqual([]);
  });
});

// The click on "设置对应关系" starts the read; the page it leads to takes it over.
describe('an opening started before the page', () => {
  const openedPayload = (handle: string, rows = 5) => ({ handle, columns: 2, rows, complete: false, head: head(rows) });
  const openedOf = (call: number) => calls('open_sheet')[call].requestId as string;

  it('is taken over with the events that came meanwhile, without a second read', async () => {
    startOpening(JOURNAL);
    const requestId = openedOf(0);
    send('sheet_opened', { requestId, payload: openedPayload('h1', 500) });
    send('sheet_progress', { requestId, payload: { handle: 'h1', rows: 800, columns: 2, complete: false } });
    send('sheet_opened', { requestId: 'another read', payload: openedPayload('h9') });

    const page = mountPage();
    expect(calls('open_sheet')).toHaveLength(1);
    await settle();
    expect(page.seen.opened).toBe(1);
    expect(page.sheet().handle()).toBe('h1');
    expect(page.sheet().rowCount.value).toBe(800);
    expect([...page.sheet().rows.value[499]]).toEqual([499, 'r499']);

    // Later events reach the page once, not also through the held ones.
    send('sheet_progress', { requestId, payload: { handle: 'h1', rows: 900, columns: 2, complete: true } });
    expect(page.seen.completed).toBe(1);
    expect(page.sheet().rowCount.value).toBe(900);
    page.leave();
    await settle();
    expect(calls('release_sheet')).toEqual([{ handle: 'h1' }]);
  });

  it('hands a read that failed meanwhile to the page, with nothing to release', async () => {
    startOpening(JOURNAL);
    send('read_excel_error', { requestId: openedOf(0), payload: '序时账.xlsx 读取失败：文件已损坏' });
    const page = mountPage();
    await settle();
    expect(page.seen.failures).toEqual(['序时账.xlsx 读取失败：文件已损坏']);
    page.leave();
    await settle();
    expect(calls('release_sheet')).toEqual([]);
  });

  it.each([
    {
      name: 'another sheet is clicked before any page took it',
      act: () => startOpening({ ...JOURNAL, sheet: 'Sheet2' }),
      opens: 2,
    },
    {
      name: 'the page reached is for another sheet',
      act: () => mountPage({ ...JOURNAL, conversion: 8 }).leave(),
      opens: 2,
    },
    {
      name: 'the page is left before it took the held events',
      act: () => mountPage().leave(),
      opens: 1,
    },
  ])('is released when $name', async ({ act, opens }) => {
    startOpening(JOURNAL);
    const requestId = openedOf(0);
    send('sheet_opened', { requestId, payload: openedPayload('h1') });
    act();
    await settle();
    expect(calls('open_sheet')).toHaveLength(opens);
    expect(calls('release_sheet')).toContainEqual({ handle: 'h1' });
    // Its later events find no one holding them.
    send('sheet_opened', { requestId, payload: openedPayload('h1') });
    await settle();
    expect(calls('release_sheet').filter((args) => args.handle === 'h1')).toHaveLength(1);
  });

  it('releases a read whose head comes only after it was abandoned', async () => {
    startOpening(JOURNAL);
    const requestId = openedOf(0);
    startOpening({ ...JOURNAL, path: '/books/明细账.xlsx' });
    expect(calls('release_sheet')).toEqual([]);
    send('sheet_opened', { requestId, payload: openedPayload('h1') });
    await settle();
    expect(calls('release_sheet')).toEqual([{ handle: 'h1' }]);
  });
});
