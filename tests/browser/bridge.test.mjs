// The page bridge in browser mode: commands, rejections, worker events and a
// large grid each way, driven through the product's own bridge module
// (assets/bridge.js of the built pages).
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { openBrowser, startServer } from './support.mjs';

let server;
let browser;
let page;

before(async () => {
  server = await startServer(process.env.TABRIVO_PROBE_SERVER);
  browser = await openBrowser();
  page = await browser.context.newPage();
  await page.goto(server.address);
  await page.waitForFunction(() => globalThis.__tabrivoBridge !== undefined);
});

after(async () => {
  await browser?.close();
  server?.child.kill();
});

// Runs `body(bridge)` inside the page with the bridge module imported.
function inPage(body, argument) {
  return page.evaluate(
    async ([source, value]) => {
      const bridge = await import('./assets/bridge.js');
      // eslint-disable-next-line no-new-func
      return new Function('bridge', 'value', `return (${source})(bridge, value);`)(bridge, value);
    },
    [body.toString(), argument],
  );
}

test('commands reply from the event loop and from the task pool', async () => {
  const replies = await inPage(async (bridge) => [
    await bridge.invoke('probe_echo', { value: { 科目: [1, 'a', null, true] } }),
    await bridge.invoke('probe_task_echo', { value: '任务' }),
    await bridge.invoke('clear_data', {}),
  ]);
  assert.deepEqual(replies, [{ 科目: [1, 'a', null, true] }, '任务', null]);
});

test('unknown names and bad arguments are rejected, never resolved', async () => {
  const outcomes = await inPage(async (bridge) => {
    const settle = (promise) => promise.then((reply) => ({ reply }), (rejected) => ({ rejected }));
    return [
      await settle(bridge.invoke('no_such_command', {})),
      await settle(bridge.invoke('probe_echo', {})),
      await settle(
        bridge.invoke('cleaning_chronological', { data: [], columns: [], clearing: {}, selectType: '余额分借贷两列' }),
      ),
    ];
  });
  assert.deepEqual(outcomes[0], { rejected: 'command no_such_command not found' });
  assert.match(outcomes[1].rejected, /value/);
  assert.match(outcomes[2].rejected, /filePath/);
  assert.match(outcomes[2].rejected, /cleaning_chronological/);
});

test('events from worker threads reach every listener in order with the envelope', async () => {
  const result = await inPage(async (bridge) => {
    const first = [];
    const second = [];
    const done = new Promise((resolve) => {
      bridge.listen('probe_tick', (envelope) => first.push(envelope));
      bridge.listen('probe_tick', (envelope) => {
        second.push(envelope.payload);
        if (second.length === 500) resolve();
      });
    });
    const reply = await bridge.invoke('probe_emit', { event: 'probe_tick', count: 500 });
    await done;
    return { reply, payloads: first.map((e) => e.payload), sample: first[0], second };
  });
  const expected = [...Array(500).keys()];
  assert.equal(result.reply, null);
  assert.deepEqual(result.payloads, expected);
  assert.deepEqual(result.second, expected);
  assert.equal(result.sample.event, 'probe_tick');
  assert.equal(typeof result.sample.id, 'number');
});

test('a failing worker sends its error event with the text', async () => {
  const payload = await inPage(async (bridge) => {
    const got = new Promise((resolve) => bridge.listen('probe_error', (e) => resolve(e.payload)));
    await bridge.invoke('probe_fail', { text: '读取失败：文件已损坏' });
    return got;
  });
  assert.equal(payload, '读取失败：文件已损坏');
});

test('a large grid travels to the page and back as the data argument', async () => {
  const rows = 200000;
  const result = await inPage(async (bridge, size) => {
    const started = performance.now();
    const grid = await new Promise((resolve) => {
      bridge.listen('probe_grid', (e) => resolve(e.payload));
      bridge.invoke('probe_grid', { rows: size, columns: 12 });
    });
    const received = performance.now();
    const check = await bridge.invoke('probe_grid_check', { data: grid });
    return { check, first: grid[1], toPage: received - started, toBack: performance.now() - received };
  }, rows);
  assert.deepEqual(result.check, { rows, columns: 12, matches: true });
  assert.deepEqual(result.first.slice(0, 4), ['科目1', 4.25, true, '行"引号\n换行']);
  console.log(`large grid ${rows} x 12: to page ${Math.round(result.toPage)} ms, back ${Math.round(result.toBack)} ms`);
});

test('without native dialogs the choosers ask for a typed path in a message box', async () => {
  const box = page.locator('.el-message-box');
  const chosen = inPage((bridge) => bridge.chooseFolders({ multiple: true, defaultPath: '/srv' }));
  assert.equal(await box.locator('input').inputValue(), '/srv');
  await box.locator('input').fill('/srv/账套');
  await box.getByRole('button', { name: '确定' }).click();
  assert.deepEqual(await chosen, ['/srv/账套']);
  await box.waitFor({ state: 'detached' });

  const saved = inPage((bridge) => bridge.chooseSavePath({ filters: [] }));
  await box.getByRole('button', { name: '取消' }).click();
  assert.equal(await saved, null);
});
