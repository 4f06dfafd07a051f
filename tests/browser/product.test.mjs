// `tabrivo serve` itself: the embedded start page in Chromium, then the page
// closes the program and the server ends.
import assert from 'node:assert/strict';
import { join } from 'node:path';
import { test } from 'node:test';
import { openBrowser, outputDir, startServer } from './support.mjs';

test('tabrivo serve shows the start page and ends when the page closes the program', async () => {
  const server = await startServer(process.env.TABRIVO_BINARY, ['serve', '--no-browser']);
  const browser = await openBrowser();
  try {
    const page = await browser.context.newPage();
    await page.setViewportSize({ width: 800, height: 650 });
    await page.goto(server.address);
    assert.equal(await page.title(), 'Tabrivo');
    await page.locator('#status.ok').waitFor();
    assert.equal(await page.locator('#status').textContent(), '后端连接正常');
    await page.screenshot({ path: join(outputDir, 'serve.png') });

    // Without the token in the address nothing is served.
    const bare = await page.request.get(server.address.replace(/[0-9a-f]{32}\//, ''));
    assert.equal(bare.status(), 404);

    await page.locator('#close').click();
    const code = await Promise.race([
      server.exited,
      new Promise((resolve) => setTimeout(() => resolve('still running'), 10000)),
    ]);
    assert.equal(code, 0);
  } finally {
    await browser.close();
    server.child.kill();
  }
});
