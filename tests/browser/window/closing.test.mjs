// Closing the web view closes the window: a page's window.close() or a
// WebDriver client's "close window" must not leave an empty program behind.
// Needs an X display (the test runs under xvfb-run).
import assert from 'node:assert/strict';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, test } from 'node:test';
import { isolatedEnvironment } from '../support.mjs';
import { openWindow, windowShown } from './window_support.mjs';

let work;
let window;

after(async () => {
  await window?.close();
  if (work) rmSync(work, { recursive: true, force: true });
});

test('the driver closing the web view closes the window', async () => {
  work = mkdtempSync(join(tmpdir(), 'tabrivo-closing-'));
  window = await openWindow(process.env.TABRIVO_BINARY, isolatedEnvironment(work, work));
  assert.equal(await windowShown('Tabrivo', true), true, 'no window titled Tabrivo');
  await window.session.close();
  assert.equal(await windowShown('Tabrivo', false), false, 'the window stayed open');
});
